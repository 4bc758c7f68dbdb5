#pragma once
// One line of a recorder file decoded: the row, and the same line read as a machine sample.
// A followed file can hold tens of thousands of sample lines, so the usual line is read in one
// streaming pass straight into these values; a line that pass does not take as it is (a value
// of the wrong type, a missing type, bad JSON) is read again through the whole JSON document,
// which gives its exact error.
#include <string_view>

#include "Platform/Base/Expected.h"
#include "ZidedezUzar/LocalAI/RecordedRequest.h"

namespace vorbel {

struct RecordedRequestLine {
  RecordedRequest::Row row;
  // The line as a sample; only meaningful when it is one (its elapsed time is the row's).
  Expected<RecordedRequest::Sample, JsonDecodeError> sample;

  static Expected<RecordedRequestLine, RecordedRequestFailure> decode(std::string_view line);
  // The same through the whole JSON document only: slower, the reading `decode` must agree with.
  static Expected<RecordedRequestLine, RecordedRequestFailure> decodeDocument(std::string_view line);
};

}  // namespace vorbel
