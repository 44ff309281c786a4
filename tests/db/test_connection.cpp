// The libpq layer against a real server: parameters, bytea, nulls, errors, transactions.
#include <gtest/gtest.h>

#include <string>

#include "db_test_util.h"

namespace pomini::dbtest {
namespace {

TEST(Connection, ValuesRoundTripAsParameters) {
    auto conn = admin("pomini_member");
    conn.exec("create temp table t (id int primary key, txt text, pic bytea, amt numeric)");
    // The explicit length of 9 keeps the zero bytes inside the literal; without a length the
    // string would end at the first one, and the bytea round trip would compare a shorter value.
    const std::string jpeg("\xff\xd8\x00\x01'\\\x00\xff\xd9", 9);
    // Each case gives the values bound as parameters and what the accessors must read back: a null
    // column reads as nullopt from value() and as an empty string from bytes() and text().
    const struct {
        int id;
        db::Param txt, pic, amt;
        std::optional<std::string> wantTxt;
        std::string wantPic;
        std::string wantAmt;
    } cases[] = {
        {1, "O'Neil", db::Param::bytes(jpeg), "12345.678", "O'Neil", jpeg, "12345.678"},
        {2, "가나다 '; drop table t; --", nullptr, nullptr, "가나다 '; drop table t; --", "", ""},
        {3, nullptr, db::Param::bytes(std::string()), "0", std::nullopt, "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The id is bound as $1 too, so every value goes as a parameter and none is spliced into
        // the statement text.
        EXPECT_EQ(conn.exec("insert into t values ($1, $2, $3, $4)", {c.id, c.txt, c.pic, c.amt})
                      .affected(),
                  1);
        auto r = conn.exec("select txt, pic, amt from t where id = $1", {c.id});
        ASSERT_EQ(r.rows(), 1);
        EXPECT_EQ(r.value(0, 0), c.wantTxt);
        EXPECT_EQ(r.bytes(0, 1), c.wantPic);
        EXPECT_EQ(r.text(0, 2), c.wantAmt);
        // column() looks names up in this result's select list, where amt is third, so index 2; an
        // unknown name gives -1.
        EXPECT_EQ(r.column("amt"), 2);
        EXPECT_EQ(r.column("nope"), -1);
    }
    // Three rows means the statement text carried in case 2 was stored as data and never run
    // against t.
    EXPECT_EQ(count(conn, "select count(*) from t"), 3);
}

TEST(Connection, ErrorsCarryTheirSqlstateAndTheSessionGoesOn) {
    auto conn = admin("pomini_member");
    conn.exec("create temp table u (id int primary key)");
    conn.exec("insert into u values (1)");
    const struct {
        const char* sql;
        const char* sqlstate;
    } cases[] = {
        {"insert into u values (1)", "23505"},
        {"selec 1", "42601"},
        {"select * from no_such_table", "42P01"},
        {"select 1; select 2", "42601"},  // one statement per call
        {"select 1/0", "22012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(failure(conn, c.sql), c.sqlstate);
        // A plain query after each error shows the failed statement did not leave the session
        // unusable.
        EXPECT_EQ(conn.exec("select 7").text(0, 0), "7");
    }
    // A refused login throws DbError from the constructor instead of yielding an unconnected
    // object.
    EXPECT_THROW(
        Connection(env().baseConninfo() + " user=m_mema password=wrong dbname=pomini_member"),
        DbError);
}

TEST(Transaction, RollsBackUnlessCommitted) {
    auto conn = admin("pomini_member");
    conn.exec("create temp table v (id int)");
    {
        // Leaving this scope without commit() rolls the insert back, and the session is out of the
        // transaction afterwards.
        db::Transaction tx(conn);
        conn.exec("insert into v values (1)");
    }
    EXPECT_EQ(count(conn, "select count(*) from v"), 0);
    EXPECT_FALSE(conn.inTransaction());
    try {
        db::Transaction tx(conn);
        conn.exec("insert into v values (2)");
        // Text into an int column fails, so exec throws, commit() is skipped and unwinding rolls
        // back the first insert as well.
        conn.exec("insert into v values ('x')");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(count(conn, "select count(*) from v"), 0);
    {
        db::Transaction tx(conn);
        conn.exec("insert into v values (3)");
        tx.commit();
    }
    EXPECT_EQ(count(conn, "select count(*) from v"), 1);
}

}  // namespace
}  // namespace pomini::dbtest
