#pragma once
// A self-signed certificate for the HTTPS listener when none is given.
#include <filesystem>

namespace pomini::devservices {

// Keeps the pair at certPath/keyPath when both load and the certificate has not
// expired; otherwise writes a new P-256 key (owner-only) and a one-year
// certificate for localhost, 127.0.0.1 and ::1. Clients trust it by adding
// certPath as their CA file. Throws std::runtime_error on failure.
void ensureSelfSignedCert(const std::filesystem::path& certPath,
                          const std::filesystem::path& keyPath);

}  // namespace pomini::devservices
