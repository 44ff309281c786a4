#pragma once
// Names and secrets shared by the set-up tool, the servers and the tests.
#include <string>
#include <string_view>

namespace pomini::db {

// Database names of the one cluster.
inline constexpr const char* kBaseDb = "pomini_base";
inline constexpr const char* kMemberDb = "pomini_member";
inline constexpr const char* kTermDb = "pomini_term";
inline constexpr const char* kFaceDb = "pomini_face";

inline constexpr const char* kServerRole = "pomini_server";
inline constexpr const char* kAnonRole = "pomini_anon";
inline constexpr const char* kMemberGroup = "pomini_members";
// The member database's login on the terminal and face databases (postgres_fdw
// servers link_term, link_face): no server or member logs in as it.
inline constexpr const char* kLinkRole = "pomini_link";

// True for a member ID the system accepts: 1-10 ASCII letters or digits.
bool validMemberId(std::string_view mid);

// Login role of a member: "m_" + lower(mid). Throws std::invalid_argument for
// an ID that validMemberId() refuses.
std::string memberRole(std::string_view mid);

// Password of a derived login role: lower-hex HMAC-SHA256(secret, rolname).
std::string rolePassword(std::string_view secret, std::string_view rolname);

// SQL literal / identifier quoting, for the rare text that has to be built
// (DDL such as CREATE ROLE cannot take parameters).
std::string quoteLiteral(std::string_view text);
std::string quoteIdent(std::string_view name);

}  // namespace pomini::db
