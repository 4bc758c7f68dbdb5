/*
 * Finds libcurl's functions at run time and holds one process-wide table of them. `shared` runs
 * `load` and curl's global initialisation a single time and keeps the outcome, table or error, in
 * a static; `load` on its own finds the functions but leaves curl uninitialised.
 * `setTransferOptions` works through such a table to configure one easy handle, and starts no
 * transfer itself.
 */
#include "MachineSensors/LocalServers/CurlLibrary.h"

#include "Platform/Base/LoadedLibrary.h"
#include "Platform/Base/Log.h"

namespace vorbel {

Expected<CurlFunctions, std::string> CurlLibrary::load(const std::string& name) {
  return loadLibraryFunctions<CurlFunctions>(name, [](CurlFunctions& functions, auto find) {
    // The string alone decides which function a field gets: a name paired with the wrong field
    // still compiles, and the call then goes through the wrong signature.
    find(functions.globalInit, "curl_global_init");
    find(functions.easyInit, "curl_easy_init");
    find(functions.easyCleanup, "curl_easy_cleanup");
    find(functions.easySetopt, "curl_easy_setopt");
    find(functions.easyGetinfo, "curl_easy_getinfo");
    find(functions.easyPerform, "curl_easy_perform");
    find(functions.easyStrerror, "curl_easy_strerror");
    find(functions.multiInit, "curl_multi_init");
    find(functions.multiCleanup, "curl_multi_cleanup");
    find(functions.multiAddHandle, "curl_multi_add_handle");
    find(functions.multiRemoveHandle, "curl_multi_remove_handle");
    find(functions.multiPerform, "curl_multi_perform");
    find(functions.multiInfoRead, "curl_multi_info_read");
    find(functions.multiPoll, "curl_multi_poll");
    find(functions.multiWakeup, "curl_multi_wakeup");
    find(functions.slistAppend, "curl_slist_append");
    find(functions.slistFreeAll, "curl_slist_free_all");
  });
}

Expected<const CurlFunctions*, std::string> CurlLibrary::shared() {
  // A function-local static: the first caller loads, any other thread waits for it.
  static const Expected<CurlFunctions, std::string> loaded = []() -> Expected<CurlFunctions, std::string> {
    auto functions = load(soname);
    // Initialisation happens inside the static's initialiser, so it has finished before any caller
    // gets the table. A failure replaces the table with an error, and the log line below then
    // covers both kinds of failure.
    if (functions && functions->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      functions = unexpected(std::string(soname) + " could not be initialised");
    }
    if (!functions) Logger("network").error("{}; every HTTP request fails", functions.error());
    return functions;
  }();
  if (!loaded) return unexpected(loaded.error());
  return &*loaded;
}

bool setTransferOptions(const CurlFunctions& curl, CURL* easy, const CurlTransfer& transfer) {
  // The chain stops at the first refused option, leaving the handle partly configured.
  // `easySetopt` is variadic, so the argument types matter: curl reads a long for 0L and 1L, and a
  // curl_off_t for the size cap. Curl copies the strings but keeps `writeData` as a bare pointer,
  // which must outlive the transfer.
  return curl.easySetopt(easy, CURLOPT_URL, transfer.url) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, transfer.protocols) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_PROXY, "") == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, transfer.milliseconds) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, transfer.milliseconds) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBodyBytes)) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, transfer.write) == CURLE_OK &&
         curl.easySetopt(easy, CURLOPT_WRITEDATA, transfer.writeData) == CURLE_OK;
}

}  // namespace vorbel
