/*
 * Finds four libcrypto functions at run time and hands them out as one table, filled at the first
 * request and kept, success or failure, until the program ends.
 */
#include "Platform/Base/CryptoLibrary.h"

#include <openssl/macros.h>
#include <openssl/opensslv.h>

#include <optional>
#include <string>

#include "Platform/Base/LoadedLibrary.h"
#include "Platform/Base/Log.h"

namespace vorbel {

namespace {

// The version comes from the headers compiled against, so the library matches their signatures: 3
// gives "libcrypto.so.3".
constexpr const char* soname = "libcrypto.so." OPENSSL_MSTR(OPENSSL_SHLIB_VERSION);

std::optional<CryptoFunctions> load() {
  auto functions = loadLibraryFunctions<CryptoFunctions>(soname, [](CryptoFunctions& loaded, auto find) {
    find(loaded.digest, "EVP_Digest");
    find(loaded.sha256, "EVP_sha256");
    find(loaded.encodeBlock, "EVP_EncodeBlock");
    find(loaded.decodeBlock, "EVP_DecodeBlock");
  });
  if (!functions) {
    Logger("crypto").error("{}", functions.error());
    return std::nullopt;
  }
  return *functions;
}

}  // namespace

const CryptoFunctions* CryptoLibrary::shared() {
  static const std::optional<CryptoFunctions> loaded = load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace vorbel
