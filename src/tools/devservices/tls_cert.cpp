/*
 * Makes sure a certificate and private key exist for the HTTPS listener. ensureSelfSignedCert
 * first asks pairUsable whether the current pair loads, matches and stays valid for another day,
 * and if so leaves it untouched. Otherwise it generates a P-256 key and a certificate that is its
 * own issuer, adds the extensions through addExtension, and signs it with SHA-256. It writes the
 * key through openPrivate before writing the certificate. Failures go through fail as
 * runtime_errors whose text starts with "TLS: ".
 */
#include "tls_cert.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace pomini::devservices {

namespace fs = std::filesystem;

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("TLS: " + what); }

// Returns false when either file cannot be opened or parsed, when the certificate expires within
// 86400 seconds, or when the key does not match it; the caller then replaces both files.
bool pairUsable(const fs::path& certPath, const fs::path& keyPath) {
    FilePtr cf(std::fopen(certPath.c_str(), "r"), &std::fclose);
    FilePtr kf(std::fopen(keyPath.c_str(), "r"), &std::fclose);
    if (!cf || !kf) return false;
    CertPtr cert(PEM_read_X509(cf.get(), nullptr, nullptr, nullptr), &X509_free);
    KeyPtr key(PEM_read_PrivateKey(kf.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!cert || !key) return false;
    // Still valid for at least a day, and the key belongs to the certificate.
    time_t tomorrow = time(nullptr) + 86400;
    // X509_cmp_time is positive when notAfter lies later than tomorrow.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &tomorrow) > 0 &&
           X509_check_private_key(cert.get(), key.get()) == 1;
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself, which the
    // "hash" key identifier and the other extensions are built against.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) fail("extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Opened for writing with owner-only access from the start.
FilePtr openPrivate(const fs::path& path) {
    // Mode 0600 only applies when the file is created; the fchmod also narrows a file that already
    // existed with wider access.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) fail("cannot write " + path.string());
    ::fchmod(fd, 0600);
    FilePtr f(::fdopen(fd, "w"), &std::fclose);
    // When fdopen fails, nothing owns the descriptor yet, so it is closed here before throwing.
    if (!f) {
        ::close(fd);
        fail("cannot write " + path.string());
    }
    return f;
}

}  // namespace

void ensureSelfSignedCert(const fs::path& certPath, const fs::path& keyPath) {
    if (pairUsable(certPath, keyPath)) return;
    if (certPath.has_parent_path()) fs::create_directories(certPath.parent_path());
    if (keyPath.has_parent_path()) fs::create_directories(keyPath.parent_path());

    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) fail("key generation");
    CertPtr cert(X509_new(), &X509_free);
    if (!cert) fail("certificate");
    // Version value 2 means X.509 v3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 128-bit serial positive when it is read as a signed integer.
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from one hour in the past, so a client whose clock runs slightly behind still accepts
    // it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Pelmora development"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // CA:TRUE together with keyCertSign lets clients load this same certificate as their CA file.
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) fail("signing");

    {
        // The key is written in its own scope, so its file is closed before the certificate file
        // is opened.
        FilePtr kf = openPrivate(keyPath);
        if (PEM_write_PrivateKey(kf.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
            fail("cannot write " + keyPath.string());
    }
    FilePtr cf(std::fopen(certPath.c_str(), "w"), &std::fclose);
    if (!cf || PEM_write_X509(cf.get(), cert.get()) != 1) fail("cannot write " + certPath.string());
}

}  // namespace pomini::devservices
