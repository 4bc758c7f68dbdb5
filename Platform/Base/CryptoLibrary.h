#pragma once
// libcrypto, loaded at the first digest or Base64 text instead of when the program starts:
// mapping and relocating it cost the start about a hundred and twenty page faults, and nothing
// before the tray item's first picture needs it. The types still come from OpenSSL's own
// header; only the functions are found at run time.
#include <openssl/evp.h>

namespace vorbel {

// The libcrypto functions this program calls, with OpenSSL's own signatures.
struct CryptoFunctions {
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_EncodeBlock) encodeBlock = nullptr;
  decltype(&EVP_DecodeBlock) decodeBlock = nullptr;
};

class CryptoLibrary {
 public:
  // Loaded once, by the first caller (any other thread waits for it); null where the library
  // or one of its functions is missing, which is logged once.
  static const CryptoFunctions* shared();
};

}  // namespace vorbel
