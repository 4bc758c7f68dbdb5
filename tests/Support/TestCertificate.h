#pragma once
// A certificate authority made for one test and a server certificate it signed for 127.0.0.1
// and localhost, written as PEM files into a folder: a loopback HTTPS fake serves the server's
// pair while the client trusts only the authority, so certificate checks stay on in tests.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace vorbel::testing {

class TestCertificate {
 public:
  explicit TestCertificate(const std::filesystem::path& folder)
      : caFile((folder / "ca.pem").string()),
        certFile((folder / "server.pem").string()),
        keyFile((folder / "server-key.pem").string()) {
    Key caKey(EVP_EC_gen("P-256"));
    Cert ca = make(caKey.get(), nullptr, caKey.get(), "Vorbel test CA", true);
    Key serverKey(EVP_EC_gen("P-256"));
    Cert server = make(serverKey.get(), ca.get(), caKey.get(), "localhost", false);
    write(caFile, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    write(certFile, [&](FILE* f) { return PEM_write_X509(f, server.get()); });
    write(keyFile, [&](FILE* f) { return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  }

  const std::string caFile;
  const std::string certFile;
  const std::string keyFile;

 private:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
  };
  using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
  using Cert = std::unique_ptr<X509, CertFree>;

  static void extend(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }

  // Signed by `issuerKey` as `issuer` (itself when none); valid from an hour ago for a day.
  static Cert make(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* name, bool authority) {
    static long serial = 1;
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer ? issuer : cert.get()));
    if (authority) {
      extend(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
      extend(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      extend(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
      extend(cert.get(), issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
      extend(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    }
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
  }

  template <class Write>
  static void write(const std::string& path, Write&& body) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return;
    body(file);
    std::fclose(file);
  }
};

}  // namespace vorbel::testing
