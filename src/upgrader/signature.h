#pragma once
// Detached signatures of published programs: SHA-256 signed with the
// publisher's private key, as `openssl dgst -sha256 -sign key.pem -out F.sig F`
// makes them (EC or RSA keys).  No Qt: the publishing tool uses it too.
#include <string>
#include <string_view>

namespace pomini::upgrade {

// True when `signature` is a valid signature of `data` by the public key in
// `publicKeyPem` (PEM text of a public key, or of a private key whose public
// part is taken).  False for an empty or foreign signature or an unreadable key.
bool verifySignature(std::string_view data, std::string_view signature,
                     std::string_view publicKeyPem);

// A new EC P-256 key pair as PEM texts.  Throws std::runtime_error.
struct KeyPair {
    std::string privatePem;
    std::string publicPem;
};
KeyPair makeKeyPair();

// The signature of `data` by the private key in `privateKeyPem`.  Throws
// std::runtime_error when the key cannot be read or used.
std::string sign(std::string_view data, std::string_view privateKeyPem);

}  // namespace pomini::upgrade
