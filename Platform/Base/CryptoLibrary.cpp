#include "Platform/Base/CryptoLibrary.h"

#include <dlfcn.h>
#include <openssl/macros.h>
#include <openssl/opensslv.h>

#include <optional>
#include <string>
#include <type_traits>

#include "Platform/Base/Log.h"

namespace vorbel {

namespace {

constexpr const char* soname = "libcrypto.so." OPENSSL_MSTR(OPENSSL_SHLIB_VERSION);

std::optional<CryptoFunctions> load() {
  const Logger log("crypto");
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    log.error("{} could not be loaded: {}", soname, reason ? reason : "no reason given");
    return std::nullopt;
  }
  CryptoFunctions functions;
  const char* missing = nullptr;
  const auto find = [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
    if (!function && !missing) missing = symbol;
  };
  find(functions.digest, "EVP_Digest");
  find(functions.sha256, "EVP_sha256");
  find(functions.encodeBlock, "EVP_EncodeBlock");
  find(functions.decodeBlock, "EVP_DecodeBlock");
  if (missing) {
    log.error("{} has no {}", soname, missing);
    dlclose(handle);
    return std::nullopt;
  }
  return functions;
}

}  // namespace

const CryptoFunctions* CryptoLibrary::shared() {
  static const std::optional<CryptoFunctions> loaded = load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace vorbel
