#pragma once
// Processes forked from one another share their anonymous pages until one of them writes to a
// page, and the cheap per-process footprint (statm) counts each such page in full in every one
// of them: a server with thousands of forked workers would show several times the machine's
// memory. The proportional footprint (Pss_Anon of smaps_rollup) shares each page out among the
// processes that map it, but the kernel walks the process's page tables to make it, at many
// times the cost of statm. So it is read only for processes that run the same executable as
// their parent, a child or a sibling (pages are shared this way only after fork(), which keeps
// the executable) and whose figure can change what is shown, a few per read, each again after five
// minutes at the soonest, and for one executable no more processes than one read takes: a
// browser's dozens of processes, or thousands of idle workers, would otherwise cost more than
// the rest of the sampling. What the reads of an executable found is remembered for as long,
// also after its processes end, so that short-lived ones (a build's compilers, recycled
// workers) are not read one generation after another. The surplus found (how much more the
// cheap figure held) is kept per process and taken off its cheap figure in later reads; a
// process not read loses its executable's average share of surplus.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Sampling/ProcessKey.h"

namespace vorbel {

class ProportionalFootprints {
 public:
  // The footprint of a process with shared pages counted in proportion; none when it cannot
  // be read (the process ended, or the kernel does not let us see it).
  using Read = std::function<std::optional<std::uint64_t>(ProcessKey)>;
  struct Process {
    ProcessKey key;
    std::string_view executable;
    std::uint64_t* footprint;  // the cheap figure, corrected in place
    bool mayShow = true;       // its figure can change what is shown: worth a read
    std::int32_t parent = 0;
  };

  static constexpr std::size_t readsPerCall = 8;
  // While no list is on screen the figures only feed the memory watch: fewer reads a call do,
  // and a machine whose processes come and go (sessions, builds) keeps each read costing.
  static constexpr std::size_t readsPerCallUnseen = 2;
  static constexpr std::uint64_t refreshNanoseconds = 300'000'000'000;

  // Corrects nothing without `read`.
  explicit ProportionalFootprints(Read read) : read_(std::move(read)) {}

  // The processes of one read that may share pages this way: those that run the same
  // executable as their parent or a child (one forked the other), or as a sibling (both forked
  // from one parent, which may have ended since). Programs each started on their own by another
  // (a build's compilers, each under its own driver) share none.
  static std::vector<const Process*> sharing(const std::vector<Process>& processes);
  // Reads the proportional footprints due among the sharing processes of one read that may
  // show, at most `reads` of them; `now` in nanoseconds of a clock that does not go back.
  // Forgets the processes no longer among them. True when it read any.
  bool refresh(const std::vector<const Process*>& sharing, std::uint64_t now, std::size_t reads = readsPerCall);
  // Takes off each sharing process's cheap figure the surplus known for it, or its
  // executable's average share.
  void apply(const std::vector<const Process*>& sharing) const;
  // Both, for every process of one read.
  void correct(const std::vector<Process>& processes, std::uint64_t now);

  // Processes whose surplus is known.
  std::size_t known() const { return surplus_.size(); }

 private:
  struct Surplus {
    std::uint64_t footprint = 0;  // the cheap figure when the proportional one was read
    std::uint64_t bytes = 0;      // how much more the cheap figure held then
    std::uint64_t readAt = 0;
  };
  // One read of an executable's process within the last refresh period.
  struct Past {
    Surplus surplus;
    bool firstOfProcess = false;  // the process was not known before
  };
  struct Share {
    double surplus = 0, footprint = 0;
    void add(const Surplus& read);
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  std::vector<const Process*> due(const std::vector<const Process*>& sharing, std::uint64_t now,
                                  std::size_t reads) const;
  // Reads of processes not known before, within the last refresh period.
  std::size_t firstReads(std::string_view executable) const;
  void forgetPastBefore(std::uint64_t now);

  Read read_;
  std::unordered_map<ProcessKey, Surplus> surplus_;
  std::unordered_map<std::string, std::vector<Past>, TextHash, std::equal_to<>> past_;
};

}  // namespace vorbel
