#pragma once
// libcurl, loaded when the first HTTP request is made instead of when the program starts: the
// library and the eighteen it pulls in cost the loader about a third of its start-up time, and
// nothing the tray item draws first needs them. The types and constants still come from curl's
// own header; only the functions are found at run time.
#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "Platform/Base/Expected.h"

namespace vorbel {

// The libcurl functions this program calls, with curl's own signatures.
struct CurlFunctions {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// What every transfer this program makes sets alike: one URL of one scheme, no redirects, no
// proxy from the environment, no signals, one time limit for connecting and for the whole, and a
// cap on the body, collected by `write` into `writeData`.
struct CurlTransfer {
  const char* url = nullptr;
  const char* protocols = nullptr;  // "http" or "https"
  long milliseconds = 0;
  std::size_t maxBodyBytes = 0;
  curl_write_callback write = nullptr;
  void* writeData = nullptr;
};

// Sets `transfer` on `easy`; false when curl refuses an option.
bool setTransferOptions(const CurlFunctions& curl, CURL* easy, const CurlTransfer& transfer);

class CurlLibrary {
 public:
  // The name the Debian package libcurl4 installs the library under.
  static constexpr const char* soname = "libcurl.so.4";

  // The process's libcurl, loaded and initialised on the first call from any thread; later calls
  // return the same functions, or the same error, logged once, when it could not be loaded.
  static Expected<const CurlFunctions*, std::string> shared();

  // Loads the library named `name` and finds every function; a short error naming the library or
  // the missing function otherwise. The library stays loaded for the process's life.
  static Expected<CurlFunctions, std::string> load(const std::string& name);
};

}  // namespace vorbel
