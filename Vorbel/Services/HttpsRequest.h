#pragma once
// One request to a server on the internet over libcurl: HTTPS only with the peer's certificate
// and name checked, no proxy, no redirect followed (a redirect is an error), the answer's body
// capped and the whole request limited in time. Blocks; cancelling the stop token ends it.
#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "Platform/Base/Expected.h"

namespace vorbel {

struct HttpsRequest {
  std::string url;
  std::string method = "GET";  // or "POST" with `body`
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  std::chrono::milliseconds timeLimit{15'000};
  std::size_t maxBodyBytes = 1 << 20;
  // The certificate authorities to trust; empty: the system's.
  std::string caFile;
};

// The body of a 2xx answer, or a short error text (never the request's body or headers).
Expected<std::string, std::string> performHttps(const HttpsRequest& request, std::stop_token stop = {});

// Whether `url` is an https URL with a host.
bool isHttpsURL(const std::string& url);

}  // namespace vorbel
