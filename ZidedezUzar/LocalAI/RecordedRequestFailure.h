#pragma once
// Why reading recorded benchmark requests failed.
#include <system_error>
#include <variant>

#include "Platform/Base/Cancellation.h"
#include "Platform/Base/JsonFwd.h"

namespace vorbel {

// The recorder's own failures: a file or folder that breaks the format or the rules (`invalid`),
// a folder beyond the size limits (`tooLarge`), a folder without one complete request (`noRequests`).
enum class RecordedImportError { invalid, tooLarge, noRequests };

// Everything a read can end with: the recorder's errors, a line that is not a row of the
// expected shape, an error of the file system, or the cancellation of the calling task.
using RecordedRequestFailure = std::variant<RecordedImportError, JsonDecodeError, std::error_code, CancellationError>;

}  // namespace vorbel
