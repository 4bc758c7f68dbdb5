/*
 * Fetches loopback URLs under a time limit measured on the caller's clock, with the actual request
 * passed in as a function so that another can take its place.
 */
#include "MachineSensors/Runners/RunnerGet.h"

#include "MachineSensors/LocalServers/LenientJson.h"
#include "MachineSensors/LocalServers/TimedRace.h"

namespace vorbel {

std::optional<HttpAnswer> liveLoopbackGet(const std::optional<std::string>& url, std::stop_token stop) {
  // The race decides the time; libcurl's own limit only backs it up.
  return fetchLoopback(url, std::move(stop), FetchLimits{LenientJson::maxReplyBytes, std::chrono::seconds(10)});
}

std::optional<HttpAnswer> timedGet(const LoopbackGet& get, const std::optional<std::string>& url, Duration limit,
                                   const Clock& clock, std::stop_token stop) {
  if (!url) return std::nullopt;
  // The request gets the race's own stop token rather than the caller's.
  auto answer = raceAgainstClock(limit, [&](std::stop_token raceStop) { return get(url, raceStop); }, clock, stop);
  // A lost race and a failed request both come out as none, so callers cannot tell them apart.
  return answer ? std::move(*answer) : std::nullopt;
}

}  // namespace vorbel
