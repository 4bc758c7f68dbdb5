/*
 * Builds loopback URLs and runs one GET through libcurl's multi interface on the calling thread.
 * The body gathers in a local buffer through a write callback while a loop alternates transfer
 * work with short waits, and the checks after the loop decide whether there is an answer. A
 * failure at any step, a stop included, gives the same empty result, so a caller cannot tell the
 * causes apart.
 */
#include "MachineSensors/LocalServers/LoopbackFetch.h"

#include <memory>

#include "MachineSensors/LocalServers/CurlLibrary.h"

namespace vorbel {

namespace {

struct Body {
  std::string bytes;
  std::size_t cap = 0;
  bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
  auto* body = static_cast<Body*>(context);
  const std::size_t length = size * count;
  // A chunk is taken whole or not at all: with a cap of 10 and 8 bytes held, 2 more fit, but 3
  // would make 11 and none of them is kept.
  if (body->bytes.size() + length > body->cap) {
    body->tooLarge = true;
    return 0;  // aborts the transfer
  }
  body->bytes.append(data, length);
  return length;
}

struct EasyDeleter {
  const CurlFunctions* curl;
  void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};
struct MultiDeleter {
  const CurlFunctions* curl;
  void operator()(CURLM* multi) const { curl->multiCleanup(multi); }
};

}  // namespace

std::optional<std::string> loopbackURL(OllamaHost host, long long port, std::string_view path) {
  if (!isUsableLocalPort(port)) return std::nullopt;
  return "http://" + std::string(rawValue(host)) + ":" + std::to_string(port) + std::string(path);
}

std::optional<HttpAnswer> fetchLoopback(const std::optional<std::string>& url, std::stop_token stop,
                                        const FetchLimits& limits) {
  if (!url || stop.stop_requested()) return std::nullopt;
  const auto library = CurlLibrary::shared();
  if (!library) return std::nullopt;
  const CurlFunctions& curl = **library;
  std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit(), EasyDeleter{&curl});
  std::unique_ptr<CURLM, MultiDeleter> multi(curl.multiInit(), MultiDeleter{&curl});
  if (!easy || !multi) return std::nullopt;

  Body body;
  body.cap = limits.maxBodyBytes;
  CURL* e = easy.get();
  const long milliseconds = static_cast<long>(limits.timeLimit.count());
  // The chain stops at the first failure, and the handle joins the multi handle last, once its
  // options are set. A no-proxy list of "*" also overrides proxies named in the environment.
  const bool configured =
      setTransferOptions(curl, e, {.url = url->c_str(), .protocols = "http", .milliseconds = milliseconds,
                                   .maxBodyBytes = limits.maxBodyBytes, .write = &collect, .writeData = &body}) &&
      curl.easySetopt(e, CURLOPT_NOPROXY, "*") == CURLE_OK &&
      curl.multiAddHandle(multi.get(), e) == CURLM_OK;
  if (!configured) return std::nullopt;

  // A stop wakes the wait below at once.
  std::stop_callback wake(stop, [&curl, m = multi.get()] { curl.multiWakeup(m); });
  CURLcode outcome = CURLE_OK;
  bool finished = false;
  while (!finished) {
    if (stop.stop_requested()) break;
    int running = 0;
    if (curl.multiPerform(multi.get(), &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) {
        // Copied out now, because the message does not survive the removal of the handle below.
        outcome = message->data.result;
        finished = true;
      }
    }
    // With nothing running and no done message, waiting would never end the loop; `finished` stays
    // false and the result is empty.
    if (finished || running == 0) break;
    if (curl.multiPoll(multi.get(), nullptr, 0, 250, nullptr) != CURLM_OK) break;
  }
  curl.multiRemoveHandle(multi.get(), e);
  // `outcome` starts as CURLE_OK, so it means something only together with `finished`.
  if (!finished || outcome != CURLE_OK || body.tooLarge || stop.stop_requested()) return std::nullopt;

  long status = 0;
  char* effective = nullptr;
  if (curl.easyGetinfo(e, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 100 || status > 999 ||
      curl.easyGetinfo(e, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective ||
      *url != effective) {
    return std::nullopt;
  }
  return HttpAnswer{status, std::move(body.bytes)};
}

}  // namespace vorbel
