#pragma once
// The plain loopback GET every runner read makes, bounded in time by a race on a clock, so a
// runner that accepts a connection and never answers costs one time limit and no more.
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "Platform/Base/Clock.h"

namespace vorbel {

// A GET of a URL (none: no request at all); the answer or nothing. Must end promptly once the
// token is cancelled.
using LoopbackGet = std::function<std::optional<HttpAnswer>(const std::optional<std::string>& url, std::stop_token)>;

// The live GET: libcurl over loopback, no proxy, no redirect, the reply body capped.
std::optional<HttpAnswer> liveLoopbackGet(const std::optional<std::string>& url, std::stop_token stop);

// `get` raced against `limit` on `clock`: nothing when the time ran out first.
std::optional<HttpAnswer> timedGet(const LoopbackGet& get, const std::optional<std::string>& url, Duration limit,
                                   const Clock& clock, std::stop_token stop);

}  // namespace vorbel
