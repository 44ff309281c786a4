// The statement filter against PostgreSQL's own parser on the test cluster: every text
// the filter lets through must be, for the database, one query or row change that
// creates nothing; what the filter calls two statements or a typing error, the database
// will not prepare either. The texts are the filter's fuzz corpus and a table of texts
// that are easy to read wrongly.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "server/sql_text.h"
#include "server_harness.h"

namespace pomini::servertest {
namespace {

using server::StatementClass;
using Kind = StatementClass::Kind;

// A member of this test alone: accepted texts run (and roll back) under its rights.
constexpr const char* kMemberQ = "SRVQ";
constexpr const char* kPasswordQ = "SrvQ-pw5";

const std::vector<std::string> kTrickyTexts = {
    "select 1",
    "((select 1))",
    "values (1), (2)",
    "table site",
    "select 1;",
    ";select 1",
    "select 1 --x\r; select 2",
    "--x\rshow\nsearch_path",
    "--x\rset statement_timeout = 0\n",
    "--x\rselect 1\n; --y\rdelete from site\n",
    "/* /* */ ; */ select 1",
    "/* /* */ select 1",
    "select $$;$$",
    "select $a$ $$ ; $a$",
    "select $1::int, $2::text",
    "select E'\\';' ; select 2",
    "select 'a'\n'b'",
    "select U&'d\\0061t\\+000061'",
    "select \"a;b\" from (select 1 as \"a;b\") s",
    "select 1 as \"intoClause\"",
    "select 1 into t",
    "select * into temp t from site",
    "select 1 into t union select 2",
    "with x as (select 1) select * into t from x",
    "create table t as select 1",
    "analyse",
    "analyse site",
    "explain select 1",
    "explain analyze delete from site",
    "merge into site using site s on true when matched then delete",
    "with r(n) as (values (1) union all select n + 1 from r where n < 3) select * from r",
    "with d as (delete from site where false returning *) select count(*) from d",
    "with s as (select 1) insert into site (member_mid, scode, sname) "
    "select $1, $2, $3 from s returning scode",
    "update site set sname = sname where false",
    "delete from site where false",
    "select * from site for update",
    "select 1 / (select 0)",
    "select pg_sleep(5)",
    "values (1), (1, 2)",
    "do $$ begin perform 1; end $$",
    "call p()",
    "prepare p as select 1",
    "execute p",
    "declare c cursor for select 1",
    "fetch all from c",
    "copy site to stdout",
    "listen pomini",
    "notify pomini",
    "lock table site",
    "truncate site",
    "commit",
    "commit and chain",
    "end",
    "rollback",
    "begin; select 1",
    "start transaction",
    "savepoint s",
    "set role none",
    "reset all",
    "discard all",
    "show all",
    "checkpoint",
    "load 'x'",
    "vacuum site",
    "cluster site",
    "reindex table site",
    "refresh materialized view v",
    "security label on table site is 'x'",
    "comment on table site is 'x'",
    "alter default privileges grant all on tables to public",
    "import foreign schema public from server pomini_base into public",
    "select 1\n\\g",
    "selec 1",
    "",
    "-- only a note",
};

// What the database makes of one text.
struct Verdict {
    bool prepared = false;
    std::string sqlstate;  // when not prepared
    std::string command;   // SELECT, INSERT, UPDATE, DELETE, UTILITY, ...
    bool createdRelation = false;
    bool fromPlan = false;  // the run failed; the command was read from its plan
};

class Judge {
public:
    Judge()
        : m_conn(env().baseConninfo(),
                 {{"user", db::memberRole(kMemberQ)},
                  {"password", db::rolePassword(secret(), db::memberRole(kMemberQ))},
                  {"dbname", db::kMemberDb}}) {}

    Verdict judge(const std::string& sql) {
        Verdict v;
        run("begin");
        // Whatever runs stops quickly and undoes itself.
        run("set local statement_timeout = '250ms'");
        run("set local lock_timeout = '100ms'");
        const long before = ownRelations();
        run("savepoint judged");
        PGconn* pg = m_conn.native();
        db::Result prepared(PQprepare(pg, kName, sql.c_str(), 0, nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            v.sqlstate = state(prepared.get());
            finish();
            return v;
        }
        v.prepared = true;
        db::Result described(PQdescribePrepared(pg, kName));
        const int nparams = PQnparams(described.get());
        const std::vector<const char*> nulls(static_cast<size_t>(nparams), nullptr);
        db::Result ran(PQexecPrepared(pg, kName, nparams, nulls.data(), nullptr, nullptr, 0));
        const auto status = PQresultStatus(ran.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            const std::string tag = PQcmdStatus(ran.get());
            v.command = tag.substr(0, tag.find(' '));
            v.createdRelation = ownRelations() > before;
        } else if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN) {
            v.command = "COPY";
            endCopy(status);
        } else {
            v.fromPlan = true;
            v.command = tryRun("rollback to savepoint judged")
                            ? commandFromPlan(nparams, PQnfields(described.get()))
                            : "UNKNOWN";
        }
        finish();
        return v;
    }

private:
    static constexpr const char* kName = "pomini_judged";

    void run(const std::string& sql) { m_conn.exec(sql); }

    bool tryRun(const std::string& sql) {
        try {
            run(sql);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }

    // Undoes the text whatever it did to the session (a text may itself have ended the
    // transaction or prepared statements of its own).
    void finish() {
        tryRun("rollback");
        run("deallocate all");
    }

    void endCopy(ExecStatusType status) {
        PGconn* pg = m_conn.native();
        if (status == PGRES_COPY_OUT) {
            char* buf = nullptr;
            while (PQgetCopyData(pg, &buf, 0) > 0) PQfreemem(buf);
        } else {
            PQputCopyEnd(pg, "not sent");
        }
        while (PGresult* r = PQgetResult(pg)) PQclear(r);
    }

    static std::string state(const PGresult* res) {
        const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }

    // Tables (temporary ones included) owned by the member: a query that made one was
    // a SELECT INTO or CREATE TABLE AS, whatever its command tag says.
    long ownRelations() {
        return std::stol(m_conn
                             .exec("select count(*) from pg_class c join pg_roles r "
                                   "on r.oid = c.relowner where r.rolname = current_user")
                             .text(0, 0));
    }

    // A statement that failed at run time (a timeout, a missing right) is read from its
    // plan: a row change's plan starts with it; a utility has no plan, and one that
    // wraps a query (CREATE TABLE AS) answers no rows, unlike a query that has columns.
    std::string commandFromPlan(int nparams, int columns) {
        std::string sql = std::string("explain (costs off) execute ") + kName;
        if (nparams > 0) {
            sql += "(";
            for (int i = 0; i < nparams; ++i) sql += i ? ", null" : "null";
            sql += ")";
        }
        std::string top;
        try {
            top = m_conn.exec(sql).text(0, 0);
        } catch (const db::DbError&) {
            // Not even planned (an error folded from constants, a missing right). A
            // statement that answers rows is a query or a change that returns them; one
            // that answers none could be a table made from a query.
            return columns > 0 ? "UNKNOWN" : "PLAN WITHOUT ROWS";
        }
        if (top.find("Utility statements") != std::string::npos) return "UTILITY";
        for (const char* change : {"Insert", "Update", "Delete", "Merge"}) {
            if (top.rfind(std::string(change) + " on ", 0) == 0) {
                std::string command = change;
                for (auto& ch : command) ch = static_cast<char>(std::toupper(ch));
                return command;
            }
        }
        return columns > 0 ? "SELECT" : "PLAN WITHOUT ROWS";
    }

    db::Connection m_conn;
};

// The checked-in corpus, or a fuzz run's own (POMINI_SQL_TEXT_CORPUS) for a wider sample.
std::vector<std::string> texts() {
    std::vector<std::string> out = kTrickyTexts;
    std::set<std::filesystem::path> files;
    const char* other = std::getenv("POMINI_SQL_TEXT_CORPUS");
    const std::filesystem::path corpus = other && *other ? other : POMINI_SQL_TEXT_CORPUS;
    for (const auto& e : std::filesystem::directory_iterator(corpus)) {
        if (e.is_regular_file()) files.insert(e.path());
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

bool dataCommand(const std::string& command) {
    return command == "SELECT" || command == "INSERT" || command == "UPDATE" || command == "DELETE";
}

TEST(SqlTextAgainstPostgres, AcceptsOnlyWhatTheDatabaseRunsAsAQueryOrRowChange) {
    ensureMember(kMemberQ, kPasswordQ);
    Judge judge;
    int accepted = 0, checkedByRun = 0;
    std::vector<std::string> stricter, unread;
    for (const std::string& sql : texts()) {
        const StatementClass c = server::classifyStatement(sql);
        // libpq reads a text up to its first NUL; the filter refuses such texts.
        if (sql.find('\0') != std::string::npos) {
            EXPECT_NE(c.kind, Kind::Data) << sql;
            continue;
        }
        if (c.kind == Kind::Empty || c.kind == Kind::BareCommit) continue;
        const Verdict v = judge.judge(sql);
        switch (c.kind) {
            case Kind::Data:
                ++accepted;
                if (!v.prepared) break;  // the database refuses it on its own
                if (!v.fromPlan) ++checkedByRun;
                // Not even planned, but it answers rows: the database names no command
                // to compare with.
                if (v.command == "UNKNOWN") {
                    unread.push_back(sql);
                    break;
                }
                EXPECT_TRUE(dataCommand(v.command)) << sql << " ran as " << v.command;
                EXPECT_FALSE(v.createdRelation) << sql;
                break;
            case Kind::Multiple:
            case Kind::SyntaxError:
                EXPECT_FALSE(v.prepared) << sql << " was prepared as " << v.command;
                break;
            case Kind::Refused:
                if (v.prepared && dataCommand(v.command) && !v.createdRelation)
                    stricter.push_back(sql);
                break;
            default:
                break;
        }
    }
    // A filter that refused everything would pass the checks above.
    EXPECT_GE(accepted, 15);
    EXPECT_GE(checkedByRun, 10);
    std::cout << accepted << " accepted texts checked (" << checkedByRun
              << " by running them); refused although the database would run them as a "
                 "query or row change: "
              << stricter.size() << "\n";
    for (const auto& s : stricter) std::cout << "  " << s << "\n";
    std::cout << "accepted texts whose plan fails, left unread: " << unread.size() << "\n";
    for (const auto& s : unread) std::cout << "  " << s << "\n";
}

}  // namespace
}  // namespace pomini::servertest
