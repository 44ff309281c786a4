#pragma once
// Creating a member: its login role, its registration and links in the four
// databases, and its first rows. Used by pomini-tool and by the sign-up call.
#include <map>
#include <set>
#include <string>

namespace pomini::db {

// The company-record columns a sign-up may fill besides the name.
const std::set<std::string>& enterColumns();

struct NewMember {
    std::string mid;                    // member ID, stored in upper case
    std::string password;               // member password (stored as a hash)
    std::string adminPassword;          // administrator password (stored as a hash)
    std::string companyName;            // enter.ename and company.comname
    std::string mserver = "localhost";  // host name of the member's application server
    std::string today;                  // "yyyymmdd"; empty: today's local date
    // Further company columns of the enter row (eno, eowner, eaddr1, ...). Names
    // outside that row's column list are refused.
    std::map<std::string, std::string> enter;
};

struct ProvisionAccess {
    std::string conninfo;  // a login that may create roles (pomini_server or the admin)
    std::string secret;    // server secret, for the member role's derived password
};

// Either the whole member exists afterwards, or nothing of it does: on failure
// every step already done is undone and the original error is rethrown
// (DbError; sqlstate 23505 when the member ID is taken, 22023 for bad input).
void provisionMember(const ProvisionAccess& access, const NewMember& member);

// Removes a member completely (rows, links, registration, role).
void removeMember(const ProvisionAccess& access, const std::string& mid);

}  // namespace pomini::db
