/*
 * Signs and verifies detached SHA-256 signatures over byte strings held in memory, using OpenSSL.
 * Keys arrive as PEM text read through memory BIOs. Each OpenSSL object is held by a unique_ptr
 * with its free function, so every return and throw releases it. verifySignature reports any
 * failure as false, while makeKeyPair and sign throw std::runtime_error.
 */
#include "upgrader/signature.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace pomini::upgrade {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Md = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// BIO_new_mem_buf reads the text in place and read-only, so the viewed text must outlive the
// returned BIO.
Bio memoryBio(std::string_view text) {
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
}

Key readPublicKey(std::string_view pem) {
    // Empty PEM gives a null Key without calling OpenSSL, and callers treat a null Key as
    // unreadable.
    if (pem.empty()) return Key(nullptr, &EVP_PKEY_free);
    Bio bio = memoryBio(pem);
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key) {
        // A private key names its public part too.
        Bio again = memoryBio(pem);
        key = again ? PEM_read_bio_PrivateKey(again.get(), nullptr, nullptr, nullptr) : nullptr;
    }
    return Key(key, &EVP_PKEY_free);
}

std::string pemOf(EVP_PKEY* key, bool privatePart) {
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // The private part is written without a cipher or passphrase (the nullptr arguments), so the
    // PEM is plain text.
    const int ok = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0,
                                                          nullptr, nullptr)
                               : PEM_write_bio_PUBKEY(bio.get(), key);
    if (!ok) throw std::runtime_error("key could not be written");
    char* data = nullptr;
    // The data pointer points into the BIO's own buffer, and the std::string copies it before the
    // BIO is freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

}  // namespace

bool verifySignature(std::string_view data, std::string_view signature,
                     std::string_view publicKeyPem) {
    // An empty signature is rejected before the key is parsed.
    if (signature.empty()) return false;
    Key key = readPublicKey(publicKeyPem);
    if (!key) return false;
    Md md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest is SHA-256, and the signature scheme follows the key's type, so EC and RSA keys
    // both work.
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    // Only a return of 1 means a match; 0 (mismatch) and negative values (errors) both give false.
    return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

KeyPair makeKeyPair() {
    EVP_PKEY* raw = EVP_EC_gen("P-256");
    if (!raw) throw std::runtime_error("key pair could not be made");
    Key key(raw, &EVP_PKEY_free);
    return {pemOf(key.get(), true), pemOf(key.get(), false)};
}

std::string sign(std::string_view data, std::string_view privateKeyPem) {
    Bio bio = memoryBio(privateKeyPem);
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr,
            &EVP_PKEY_free);
    if (!key) throw std::runtime_error("private key could not be read");
    Md md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(md.get(), nullptr, &size, bytes, data.size()) != 1) {
        throw std::runtime_error("file could not be signed");
    }
    std::string out(size, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(out.data()), &size, bytes,
                       data.size()) != 1) {
        throw std::runtime_error("file could not be signed");
    }
    // The second call sets size to the signature's real length, which can be below the first bound
    // for EC keys, so the string is trimmed to it.
    out.resize(size);
    return out;
}

}  // namespace pomini::upgrade
