#pragma once
// The interface of a data source: the machine it reports on and its stream of updates.
#include <string>

#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Board/MachineUpdate.h"
#include "ZidedezUzar/Board/SampleStream.h"

namespace vorbel {

using MachineUpdateStream = SampleStream<MachineUpdate>;

class MachineSource {
 public:
  virtual ~MachineSource() = default;

  virtual const MachineInfo& machine() const = 0;

  // Starts a new sampling task with fresh state. The stream keeps only the newest undelivered
  // update and ends the task when the consumer drops or cancels it.
  virtual MachineUpdateStream updates() = 0;

  // The name the history file is stored under; the machine's identifier unless a source
  // gives its own.
  virtual std::string historyName() const { return machine().id.rawValue; }
};

}  // namespace vorbel
