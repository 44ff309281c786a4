#pragma once
// Connections to the test cluster as the admin, the members, the server and the
// anonymous role.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"

namespace pomini::dbtest {

using db::Connection;
using db::DbError;

inline const testing::PgEnv& env() {
    static const testing::PgEnv e;
    return e;
}

inline const std::string& secret() {
    static const std::string s = db::readSecretFile(env().secretFile());
    return s;
}

inline Connection admin(const std::string& dbname) {
    return Connection(env().adminDsn(), {{"dbname", dbname}});
}

// Logs in as a derived service or member role.
inline Connection as(const std::string& role, const std::string& dbname) {
    return Connection(
        env().baseConninfo(),
        {{"dbname", dbname}, {"user", role}, {"password", db::rolePassword(secret(), role)}});
}

inline Connection asMember(const std::string& mid, const std::string& dbname) {
    return as(db::memberRole(mid), dbname);
}

// The SQLSTATE a statement fails with, or "" when it succeeds.
inline std::string failure(Connection& conn, const std::string& sql,
                           const db::Params& params = {}) {
    try {
        conn.exec(sql, params);
        return "";
    } catch (const DbError& e) {
        return e.sqlstate();
    }
}

inline long long count(Connection& conn, const std::string& sql, const db::Params& params = {}) {
    return std::stoll(conn.exec(sql, params).text(0, 0));
}

}  // namespace pomini::dbtest
