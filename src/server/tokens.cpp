/*
 * Signs and checks session tokens, and counts failed logins. A token is the unpadded URL-safe
 * base64 of a newline-separated payload (mid, expiry in whole seconds, random id, then for a
 * person a kind letter and user), a dot, and the same encoding of the payload's HMAC-SHA256 under
 * a key derived from the secret. open checks the MAC before reading any field, and verify adds the
 * expiry test on top. LoginThrottle keeps one failure count per (mid, address) pair under one
 * mutex, dropping stale pairs before each check or count.
 */
#include "server/tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

#include "server/codec.h"

namespace pomini::server {

namespace {

// Throws instead of returning an empty string, so a failed HMAC call can never produce a
// signature. With SHA-256 the result is 32 raw bytes.
std::string rawHmac(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len)) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<char*>(out), len);
}

// Lower-case hex, two characters per byte, high nibble first.
std::string toHex(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// URL-safe base64 without padding, so tokens fit in a header unchanged.
std::string toUrl64(const std::string& bytes) {
    std::string s = base64Encode(bytes);
    while (!s.empty() && s.back() == '=') s.pop_back();
    for (char& c : s) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return s;
}

// Maps the URL-safe alphabet back to the standard one. A text holding '+', '/' or '=' is refused,
// so only the unpadded URL-safe form that toUrl64 writes is accepted.
std::optional<std::string> fromUrl64(std::string s) {
    for (char& c : s) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/' || c == '=')
            return std::nullopt;
    }
    return base64Decode(s);
}

}  // namespace

std::string hmacSha256Hex(const std::string& key, const std::string& data) {
    return toHex(rawHmac(key, data));
}

// Tokens are signed with an HMAC of a fixed label under the secret, not with the secret itself.
TokenSigner::TokenSigner(const std::string& secret, std::chrono::seconds lifetime)
    : m_key(rawHmac(secret, "pomini session token")), m_lifetime(lifetime) {}

std::string TokenSigner::mac(const std::string& payload) const { return rawHmac(m_key, payload); }

// Rejecting bytes below 0x21 keeps space and newline out, and a newline in the user would shift
// the fields that open splits the payload on.
bool TokenSigner::validUser(const std::string& user) {
    // Ten characters of the forms, at most four bytes each in UTF-8.
    if (user.empty() || user.size() > 40) return false;
    for (const unsigned char c : user) {
        if (c < 0x21 || c == 0x7f) return false;
    }
    return true;
}

std::string TokenSigner::seal(const std::string& mid, Clock::time_point expires,
                              const std::string& id, const Person& person) const {
    // The expiry is stored as whole seconds since the clock's epoch, which open turns back into a
    // time_point.
    std::string payload = mid + '\n' +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                             expires.time_since_epoch())
                                             .count()) +
                          '\n' + id;
    if (!person.user.empty()) {
        if (!validUser(person.user)) throw std::invalid_argument("user ID not fit for a token");
        // open takes the text after a third newline as this kind-and-user part.
        payload += person.admin ? "\nA\n" : "\nU\n";
        payload += person.user;
    }
    return toUrl64(payload) + '.' + toUrl64(mac(payload));
}

std::string TokenSigner::reseal(const Holder& holder, const Person& person) const {
    return seal(holder.mid, holder.expires, holder.id, person);
}

TokenSigner::Issued TokenSigner::issue(const std::string& mid, Clock::time_point now,
                                       const Person& person) const {
    unsigned char nonce[16];
    // Sixteen random bytes become the 32 hex characters of the id.
    if (RAND_bytes(nonce, sizeof nonce) != 1) throw std::runtime_error("no random bytes");
    // Rounded up: a token lasts at least its lifetime (clients renew at half of it). A clock
    // near its end gives the last whole second it can hold rather than wrapping around.
    const auto last = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max());
    // Example: now at 10.3 s with a lifetime of 3600 s gives ceil(3610.3) = 3611 s.
    const auto expires =
        now >= last - m_lifetime ? last : std::chrono::ceil<std::chrono::seconds>(now + m_lifetime);
    const std::string id = toHex(std::string(reinterpret_cast<char*>(nonce), sizeof nonce));
    return {seal(mid, expires, id, person), expires, id};
}

std::optional<TokenSigner::Holder> TokenSigner::open(const std::string& token) const {
    // Over-long input is refused before any decoding or MAC work.
    if (token.size() > 512) return std::nullopt;
    const size_t dot = token.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const auto payload = fromUrl64(token.substr(0, dot));
    const auto sig = fromUrl64(token.substr(dot + 1));
    if (!payload || !sig) return std::nullopt;
    const std::string expected = mac(*payload);
    // The length check comes first because CRYPTO_memcmp compares a fixed count of bytes. The
    // compare's running time does not depend on where the bytes differ.
    if (sig->size() != expected.size() ||
        CRYPTO_memcmp(sig->data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    const size_t a = payload->find('\n');
    // b is found only when the payload has at least two newlines.
    const size_t b = a == std::string::npos ? a : payload->find('\n', a + 1);
    if (b == std::string::npos) return std::nullopt;
    long long expiry = 0;
    const std::string_view field = std::string_view(*payload).substr(a + 1, b - a - 1);
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), expiry);
    // Seconds the clock cannot hold would wrap around when converted to its ticks.
    const auto last = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max());
    // Refuses trailing characters, negative values and seconds past the clock's last whole second.
    if (ec != std::errc() || end != field.data() + field.size() || expiry < 0 ||
        expiry > last.time_since_epoch().count()) {
        return std::nullopt;
    }
    // The random part, then for a person's token its kind and ID.
    const size_t c = payload->find('\n', b + 1);
    Person person;
    if (c != std::string::npos) {
        const std::string rest = payload->substr(c + 1);
        // Three characters is the shortest valid part: a kind letter, a newline and one user byte.
        if (rest.size() < 3 || (rest[0] != 'A' && rest[0] != 'U') || rest[1] != '\n') {
            return std::nullopt;
        }
        person.admin = rest[0] == 'A';
        person.user = rest.substr(2);
        if (!validUser(person.user)) return std::nullopt;
    }
    // The id runs from the second newline to the third, or to the end of the payload for a token
    // without a person.
    return Holder{payload->substr(0, a), Clock::time_point(std::chrono::seconds(expiry)),
                  payload->substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1),
                  std::move(person)};
}

std::optional<std::string> TokenSigner::verify(const std::string& token,
                                               Clock::time_point now) const {
    auto holder = open(token);
    // A token stops working at the exact second its expiry names.
    if (!holder || now >= holder->expires) return std::nullopt;
    return std::move(holder->mid);
}

std::chrono::seconds LoginThrottle::blockedFor(const std::string& mid, const std::string& address,
                                               Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    prune(now);
    const auto it = m_entries.find({mid, address});
    // A pair is blocked only once its failures reach m_limit. Fewer failures, or no entry at all,
    // give zero.
    if (it == m_entries.end() || it->second.failures < m_limit) return std::chrono::seconds(0);
    const auto left = it->second.first + m_window - now;
    // The wait never reads as zero while blocked. Example: first failure at 0 with a 300 s window,
    // asked at 299.5 s, gives ceil(0.5) = 1 s.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(left));
}

void LoginThrottle::failed(const std::string& mid, const std::string& address,
                           Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    prune(now);
    auto& e = m_entries[{mid, address}];
    // The window is timed from the first failure, so later failures do not extend it.
    if (e.failures == 0) e.first = now;
    ++e.failures;
}

void LoginThrottle::succeeded(const std::string& mid, const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_entries.erase({mid, address});
}

void LoginThrottle::prune(Clock::time_point now) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Scans every entry on each call. A pair is dropped once a whole window has passed since
        // its first failure, which clears its block as well.
        if (now - it->second.first >= m_window) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pomini::server
