/*
 * Runs one blocking HTTPS request through libcurl's easy interface. performHttps turns away other
 * URLs, sets up a handle whose two callbacks share one Transfer, and then turns libcurl's outcome
 * and the HTTP status into a body or an error text. collect fills the body up to its cap, while
 * progress carries a stop request into the running transfer. Unique pointers own the handle and
 * the header list, so an early return frees them too.
 */
#include "Vorbel/Services/HttpsRequest.h"

#include <memory>

#include "MachineSensors/LocalServers/CurlLibrary.h"

namespace vorbel {

namespace {

struct Transfer {
  std::string body;
  std::size_t cap = 0;
  bool tooLarge = false;
  std::stop_token stop;
};

// Taking fewer bytes than libcurl hands over makes it end with a write error; the flag records
// that the cap was the cause. With a cap of 100 and 90 bytes held, a piece of 10 still fits and
// one of 11 is refused whole.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t length = size * count;
  if (transfer->body.size() + length > transfer->cap) {
    transfer->tooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer->body.append(data, length);
  return length;
}

// A nonzero result makes libcurl abort. It is called only because CURLOPT_NOPROGRESS is set to 0
// below.
int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0;
}

struct EasyDeleter {
  const CurlFunctions* curl;
  void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};
struct ListDeleter {
  const CurlFunctions* curl;
  void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

}  // namespace

bool isHttpsURL(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  return url.size() > scheme.size() && url.starts_with(scheme) && url[scheme.size()] != '/';
}

Expected<std::string, std::string> performHttps(const HttpsRequest& request, std::stop_token stop) {
  if (!isHttpsURL(request.url)) return unexpected(std::string("not an https URL"));
  const auto library = CurlLibrary::shared();
  if (!library) return unexpected(std::string("no HTTP client: ") + library.error());
  const CurlFunctions& curl = **library;
  std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit(), EasyDeleter{&curl});
  if (!easy) return unexpected(std::string("no HTTP client"));

  Transfer transfer{.cap = request.maxBodyBytes, .stop = std::move(stop)};
  std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&curl});
  for (const std::string& header : request.headers) {
    // A failed append leaves the list as it was: keep owning it, and send nothing without every header.
    curl_slist* longer = curl.slistAppend(headers.get(), header.c_str());
    if (!longer) return unexpected(std::string("the request could not be made"));
    (void)headers.release();
    // Appending to a list that is not empty returns the same head, so a reset without the release
    // before it would free the list just extended.
    headers.reset(longer);
  }
  CURL* e = easy.get();
  const long milliseconds = static_cast<long>(request.timeLimit.count());
  bool configured =
      setTransferOptions(curl, e, {.url = request.url.c_str(), .protocols = "https", .milliseconds = milliseconds,
                                   .maxBodyBytes = request.maxBodyBytes, .write = &collect, .writeData = &transfer}) &&
      curl.easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl.easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl.easySetopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
      curl.easySetopt(e, CURLOPT_XFERINFOFUNCTION, &progress) == CURLE_OK &&
      curl.easySetopt(e, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
      curl.easySetopt(e, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  if (configured && !request.caFile.empty()) {
    configured = curl.easySetopt(e, CURLOPT_CAINFO, request.caFile.c_str()) == CURLE_OK;
  }
  // libcurl keeps a pointer to the body instead of copying it, so `request` must stay unchanged
  // until the transfer ends. The explicit size lets a body containing zero bytes go out whole.
  if (configured && request.method == "POST") {
    configured = curl.easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())) ==
                     CURLE_OK &&
                 curl.easySetopt(e, CURLOPT_POSTFIELDS, request.body.c_str()) == CURLE_OK;
  }
  if (!configured) return unexpected(std::string("the request could not be made"));

  const CURLcode outcome = curl.easyPerform(e);
  // Comes before the outcome, which would report the abort in collect as a plain write error.
  if (transfer.tooLarge) return unexpected(std::string("the answer is too long"));
  if (outcome != CURLE_OK) return unexpected(std::string(curl.easyStrerror(outcome)));
  long status = 0;
  curl.easyGetinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status < 400) return unexpected("HTTP " + std::to_string(status) + " (redirects are not followed)");
  if (status < 200 || status >= 300) return unexpected("HTTP " + std::to_string(status));
  return std::move(transfer.body);
}

}  // namespace vorbel
