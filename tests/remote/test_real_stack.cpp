// The remote layer against real pomini-server processes and the test cluster
// of the `pg` fixture.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

#include "fixtures/pg_env.h"
#include "fixtures/sign_in.h"
#include "peer_stand_in.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"

using namespace pomini::remote;

namespace {

// One PgEnv for the whole test binary. The function-local static is built on the first call and
// reused by every later one, so each ServerProcess and each sign-in reads the same values.
const pomini::testing::PgEnv& pg() {
    static const pomini::testing::PgEnv env;
    return env;
}

// Looks the key up in the shared PgEnv and turns the std::string it returns into a QString, for
// config text and query parameters.
QString envValue(const char* key) { return QString::fromStdString(pg().get(key)); }

// One pomini-server process on a free loopback port.
class ServerProcess {
public:
    // Writes a config with port = 0 and starts the server on it, sending its output to a log. It
    // then polls that log for the listening line to learn the port the server picked. moreSettings
    // is appended after the fixed lines, which end in a newline, so each extra setting needs its
    // own trailing newline, as "token_lifetime_s = 2\n" has.
    ServerProcess(const QString& role, const QString& dbname, const QString& dir,
                  const QString& moreSettings = {}) {
        // The counter is shared by every role, so names never collide in one directory. The
        // suite's app and base servers get app1.conf and base2.conf, and a third server started by
        // a test gets app3.conf.
        const QString conf = QDir(dir).filePath(role + QString::number(++s_count) + ".conf");
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(
            QStringLiteral("listen = 127.0.0.1\nport = 0\n"
                           "database = host=%1 port=%2 dbname=%3\nsecret_file = %4\n")
                .arg(envValue("PGHOST"), envValue("PGPORT"), dbname, envValue("POMINI_SECRET_FILE"))
                .toUtf8() +
            moreSettings.toUtf8());
        f.close();
        // The log goes to a file: a pipe nobody reads would stall the server.
        const QString log = conf + ".log";
        m_process.setStandardOutputFile(log);
        m_process.setStandardErrorFile(log);
        m_process.start(QStringLiteral(POMINI_SERVER), {"--role", role, "--config", conf});
        static const QRegularExpression kListening(QStringLiteral("listening \\w+ [0-9.]+:(\\d+)"));
        QByteArray seen;
        // At most 200 rounds of up to 50 ms each, about 10 s in all. A process that exits ends the
        // wait early. Each round rereads the whole log, because the server keeps appending to it.
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            if (m_process.waitForFinished(50)) break;
            QFile f(log);
            if (f.open(QIODevice::ReadOnly)) seen = f.readAll();
            const auto m = kListening.match(QString::fromUtf8(seen));
            if (m.hasMatch()) m_port = m.captured(1).toInt();
        }
        // A server that never printed its port leaves m_port at 0. The failure is recorded with
        // the log text, and host() then names port 0.
        if (m_port == 0) ADD_FAILURE() << "server did not start: " << seen.toStdString();
    }
    ~ServerProcess() { stop(); }
    // Asks the server to stop and waits up to 10 s; only then kills it and waits up to 5 s more. A
    // process that is not running is left alone, so the destructor after crash() or an earlier
    // stop() does nothing.
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Gone at once, as a crashed or unplugged server is.
    void crash() {
        // There is no terminate first, so the process gets no chance to shut down in order.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    static inline int s_count = 0;
    QProcess m_process;
    int m_port = 0;
};

// Starts one app server on pomini_member and one base server on pomini_base, once for the whole
// suite. Their configs and logs share one temporary directory.
class RealStack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        s_app = std::make_unique<ServerProcess>("app", "pomini_member", s_dir->path());
        s_base = std::make_unique<ServerProcess>("base", "pomini_base", s_dir->path());
    }
    // The servers go first, so each has exited before the directory holding its config and log is
    // removed.
    static void TearDownTestSuite() {
        s_app.reset();
        s_base.reset();
        s_dir.reset();
    }

    // A logged-in application connection of member A.
    static std::unique_ptr<Servers> loggedIn(ClientConfig c = {}) {
        // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void. A failed connect or sign-in is still recorded, and the caller still gets
        // the Servers object.
        auto servers = std::make_unique<Servers>(std::move(c));
        servers->setAppServer(s_app->host());
        EXPECT_TRUE(servers->connectApp());
        EXPECT_TRUE(pomini::testing::signInMemberA(servers->sckiTotal(), pg()));
        return servers;
    }

    // Member A's key from the fixture environment, used as member_mid in every row these tests
    // write and read.
    static QString mid() { return envValue("POMINI_MEMBER_A"); }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<ServerProcess> s_app;
    static inline std::unique_ptr<ServerProcess> s_base;
};

}  // namespace

TEST_F(RealStack, QuotedTextNumbersAndBytesRoundTrip) {
    auto servers = loggedIn();
    Connection& app = servers->sckiTotal();
    DataSet cds;
    // The name and the 22-digit numeric go in as $n parameters, so they must come back exactly.
    // The quote, the backslash and the SQL-like tail are data.
    const QString name = QString::fromUtf8("O'Neil 현장 \\ '; drop table site; --");
    // Clears a row a previous run may have left, so the insert below affects exactly one row. The
    // delete's own count is not checked.
    pExecSql(app, cds, "dstpFind1", "delete from site where member_mid = $1 and scode = $2",
             {mid(), "RT0001"});
    EXPECT_EQ(
        pExecSql(app, cds, "dstpFind1",
                 "insert into site (member_mid, scode, sname, sskumk) values ($1, $2, $3, $4)",
                 {mid(), "RT0001", name, QString("12345678901234567890.10")}),
        1);
    ASSERT_TRUE(fbTableOpen(app, cds, "dstpFind1",
                            "select sname, sskumk from site where member_mid = $1 and scode = $2",
                            {mid(), "RT0001"}));
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.asString("sname"), name);
    EXPECT_EQ(cds.columns()[1].type, FieldType::Numeric);
    // 22 significant digits are more than a double holds (about 15 to 17), so this passes only if
    // the value never went through a double.
    EXPECT_EQ(cds.asString("sskumk"), "12345678901234567890.10");

    // 1000 zero bytes sit between a fixed header and trailer, so embedded NUL bytes must survive
    // both directions.
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(1000, '\0') +
                            QByteArray::fromHex("ffd9");
    // The casts make the server return typed columns, so the column type and the integer can be
    // checked as well as the bytes.
    ASSERT_TRUE(
        fbTableOpen(app, cds, "dstpFind1", "select $1::bytea as photo, $2::int as n", {jpeg, 7}));
    EXPECT_EQ(cds.columns()[0].type, FieldType::Bytes);
    EXPECT_EQ(cds.value("photo").toByteArray(), jpeg);
    EXPECT_EQ(cds.asInteger("n"), 7);
}

TEST_F(RealStack, OpenFailureIsFalseAndExecuteErrorCarriesSqlstate) {
    auto servers = loggedIn();
    Connection& app = servers->sckiTotal();
    DataSet cds;
    ASSERT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));
    // Emptied here so that the count below sees only the failed open's line.
    DiagnosticLog::clear();
    EXPECT_FALSE(fbTableOpen(app, cds, "dstpFind1", "selec * from site"));
    EXPECT_FALSE(cds.active());
    ASSERT_EQ(DiagnosticLog::lines().size(), 1);
    EXPECT_TRUE(DiagnosticLog::lines()[0].contains("selec * from site"));

    struct Case {
        const char* sql;
        Params params;
        const char* sqlstate;
    };
    // Standard PostgreSQL SQLSTATE codes: syntax error, unique violation, division by zero and
    // undefined table.
    const Case cases[] = {
        {"selec 1", {}, "42601"},
        {"insert into customer (member_mid, ccode, cname) values ($1, $2, $3)",
         {mid(), "####", "dup"},
         "23505"},  // the member's own workforce row exists
        {"select 1/0", {}, "22012"},
        {"select * from no_such_table", {}, "42P01"},
    };
    // pExecSql without a DataSet throws on failure, where fbTableOpen returns false. A case that
    // returns at all is a failure.
    for (const Case& c : cases) {
        try {
            pExecSql(app, "dstpFind1", c.sql, c.params);
            ADD_FAILURE() << c.sql << " succeeded";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlstate(), QString(c.sqlstate)) << c.sql << ": " << e.what();
        }
    }
}

// A big answer is read while it arrives: every row, in order; one that fails
// after its first rows is that failure, not the rows before it.
TEST_F(RealStack, BigAnswersArriveWholeOrAsTheirError) {
    auto servers = loggedIn();
    Connection& app = servers->sckiTotal();
    const QueryResult r = app.open(
        "dstpFind1", "select g, '근로자' || g as name from generate_series(1, 20000) g", {});
    ASSERT_EQ(r.rows.size(), 20000u);
    // Samples every 997th row, 21 in all (i = 0, 997, …, 19940). Row i holds g = i + 1 and the
    // name built from it, so a dropped, repeated or reordered row shows up.
    for (size_t i = 0; i < r.rows.size(); i += 997) {
        EXPECT_EQ(r.rows[i][0].toLongLong(), qint64(i + 1));
        EXPECT_EQ(r.rows[i][1].toString(), QString::fromUtf8("근로자") + QString::number(i + 1));
    }
    // The division fails at g = 15000, after 14999 good rows. repeat pads each row, so the good
    // rows alone make a large answer.
    const char* late =
        "select g, repeat('x', 100), 1 / (g - 15000) from generate_series(1, 20000) g";
    try {
        app.open("dstpFind1", late, {});
        ADD_FAILURE() << "the rows before the failure were taken";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlstate(), "22012");
    }
    DataSet cds;
    // The same failure through fbTableOpen gives false and an inactive dataset. The simple open
    // after it shows the connection still works.
    EXPECT_FALSE(fbTableOpen(app, cds, "dstpFind1", late));
    EXPECT_FALSE(cds.active());
    ASSERT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));
}

TEST_F(RealStack, BatchIsOneTransaction) {
    auto servers = loggedIn();
    Connection& app = servers->sckiTotal();
    // Removes codes 901 and 902 first, so both inserts of the first batch succeed with one
    // affected row each.
    pExecSql(app, "dstpFind1",
             "delete from occtype where member_mid = $1 and ocode in ('901', '902')", {mid()});
    const QString ins = "insert into occtype (member_mid, ocode, oname) values ($1, $2, $3)";
    EXPECT_EQ(app.executeBatch("dstpFind1", {{ins, {mid(), "901", QString::fromUtf8("철근공")}},
                                             {ins, {mid(), "902", QString::fromUtf8("형틀공")}}}),
              (std::vector<qint64>{1, 1}));
    // The second statement fails: the first is undone with it.
    EXPECT_THROW(
        app.executeBatch("dstpFind1",
                         {{"delete from occtype where member_mid = $1 and ocode = '901'", {mid()}},
                          {ins, {mid(), "902", "dup"}}}),
        DatabaseError);
    DataSet cds;
    // Both rows still exist: the second batch's delete of 901 was rolled back when its duplicate
    // insert of 902 failed.
    ASSERT_TRUE(fbTableOpen(
        app, cds, "dstpFind1",
        "select ocode from occtype where member_mid = $1 and ocode in ('901', '902')", {mid()}));
    EXPECT_EQ(cds.recordCount(), 2);
}

TEST_F(RealStack, SessionsAndServerDate) {
    // A connected client that has not signed in, so the first calls reach the server without any
    // token.
    Servers servers{ClientConfig{}};
    servers.setAppServer(s_app->host());
    ASSERT_TRUE(servers.connectApp());
    Connection& app = servers.sckiTotal();
    // No token yet: a data call is a session error, not a database error.
    EXPECT_THROW(app.open("dstpFind1", "select 1"), SessionError);
    EXPECT_FALSE(app.authenticate(mid(), "memA-PW1"));  // case matters
    app.setToken("forged.token");
    EXPECT_THROW(app.execute("dstpFind1", "select 1"), SessionError);
    ASSERT_TRUE(pomini::testing::signInMemberA(app, pg()));

    const QDateTime now = fdServerDateTime(app);
    EXPECT_TRUE(now.isValid());
    const QString date = fsServerDate(app);
    // The date is read after the time, so midnight can pass between the two calls. At 23:59:59 on
    // 20241231 the date call may already answer 20250101, which now.addSecs(60) also gives.
    EXPECT_TRUE(date == now.toString("yyyyMMdd") || date == now.addSecs(60).toString("yyyyMMdd"));
    // Only the HH:MM:SS shape is checked, since the value changes between calls.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(fsServerTimeS(app)).hasMatch());
}

// A session outlives its token while the client is in use, busy or idle; a
// token the server refuses (expired because nothing could renew it, or forged)
// is reported once through the refusal handler and fails the call.
TEST_F(RealStack, TokensAreRenewedInUseAndARefusedOneIsReportedOnce) {
    // A server of its own with 2 s tokens, so expiry and renewal happen within seconds. It is
    // stopped when the test ends.
    ServerProcess shortLived("app", "pomini_member", s_dir->path(), "token_lifetime_s = 2\n");
    Servers servers{ClientConfig{}};
    servers.setAppServer(shortLived.host());
    ASSERT_TRUE(servers.connectApp());
    Connection& app = servers.sckiTotal();
    int refused = 0;
    servers.setSessionRefusedHandler([&](Connection& c) {
        EXPECT_EQ(&c, &app);
        ++refused;
    });
    ASSERT_TRUE(pomini::testing::signInMemberA(app, pg()));
    const QString first = app.token();
    DataSet cds;
    QElapsedTimer clock;
    clock.start();
    // 4.5 s of calls every 250 ms outlasts two token lifetimes. Every call succeeding therefore
    // means the token was renewed while in use, and the check after the loop confirms it changed.
    while (clock.elapsed() < 4500) {
        ASSERT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one")) << clock.elapsed();
        QTest::qWait(250);
    }
    EXPECT_NE(app.token(), first);
    // QTest::qWait runs the event loop, so renewal can happen with no calls at all. 3 s idle is
    // longer than one lifetime.
    QTest::qWait(3000);  // idle, events running
    EXPECT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));
    EXPECT_EQ(refused, 0);

    // QThread::msleep blocks the thread and its event loop, so nothing renews the token. 3.2 s is
    // past the 2 s lifetime.
    QThread::msleep(3200);  // nothing runs: the token expires unrenewed
    EXPECT_THROW(app.open("dstpFind1", "select 1"), SessionError);
    EXPECT_THROW(app.open("dstpFind1", "select 1"), SessionError);
    EXPECT_EQ(refused, 1);

    ASSERT_TRUE(pomini::testing::signInMemberA(app, pg()));
    EXPECT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));
    app.setToken("forged.token");
    EXPECT_THROW(app.execute("dstpFind1", "select 1"), SessionError);
    EXPECT_EQ(refused, 2);
    // A wrong password at sign-in is a false result, not a refused session, so the handler count
    // stays at 2.
    EXPECT_FALSE(app.authenticate(mid(), "wrong"));
    EXPECT_EQ(refused, 2);
}

TEST_F(RealStack, BaseServerAndDirectoryReads) {
    ClientConfig c;
    // A host nobody answers on, so connectBase has to fall back to baseBkServer.
    c.baseServer = PeerStandIn::deadHost();
    c.baseBkServer = s_base->host();
    Servers servers(c);
    // The base host is down: its backup answers, before any login.
    ASSERT_TRUE(servers.connectBase());
    DataSet cds;
    // A named query: only the name and its parameter go to the server, which holds the SQL, so it
    // is allowed before login.
    ASSERT_TRUE(fbNamedOpen(servers.sckiBase(), cds, "dstpFind1", "server_address", {"localhost"}));
    EXPECT_EQ(cds.recordCount(), 1);
    // Before login it answers its named queries only, never SQL text.
    EXPECT_FALSE(fbTableOpen(servers.sckiBase(), cds, "dstpFind1",
                             "select dbaddress from serverinfo where appdomain = $1",
                             {"localhost"}));

    // The address of an application server's database, from the directory.
    DataSet cdsSql;
    // The directory lookup for host "localhost" answers the address "localhost".
    EXPECT_EQ(pSetCustDbIp(servers.sckiBase(), cdsSql, "localhost"), "localhost");
    // A quote in the host is data, not SQL.
    EXPECT_EQ(pSetCustDbIp(servers.sckiBase(), cdsSql, "O'Neil' or ''='"), "");
    // An empty host finds nothing and also gives the empty string.
    EXPECT_EQ(pSetCustDbIp(servers.sckiBase(), cdsSql, ""), "");
}

TEST_F(RealStack, ApplicationServerFailsOverToItsBackup) {
    ServerProcess primary("app", "pomini_member", s_dir->path());
    ClientConfig c;
    c.olu1Prefix = primary.host().left(10);
    // The backup is the suite's app server under another spelling of the same address, so
    // appServer() can be compared with this exact string below.
    c.olu1BkServer = QStringLiteral("localhost:%1").arg(s_app->port());
    c.connectTimeoutMs = 3000;
    Servers servers(c);
    servers.setAppServer(primary.host());
    ASSERT_TRUE(servers.connectApp());
    Connection& app = servers.sckiTotal();
    ASSERT_TRUE(pomini::testing::signInMemberA(app, pg()));
    DataSet cds;
    ASSERT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));

    // The primary goes away mid-session: the next echo fails, the check
    // after it connects the backup, which then serves the same session.
    primary.crash();
    // Each pConnectEcho call makes one echo round, and lastEchoOk tells whether the latest round
    // got through.
    ConnectionCheck check(servers, [] { return QString("MEMA"); });
    check.pConnectEcho();
    EXPECT_FALSE(check.lastEchoOk());
    // Between the two checks, the data call still goes to the crashed primary and fails.
    EXPECT_FALSE(fbTableOpen(app, cds, "dstpFind1", "select 1 as one"));
    check.pConnectEcho();
    EXPECT_TRUE(check.lastEchoOk());
    // The session goes on against the backup with no new sign-in, as the next open shows.
    EXPECT_EQ(servers.appServer(), c.olu1BkServer);
    EXPECT_TRUE(fbTableOpen(app, cds, "dstpFind1", "select 2 as two"));
    EXPECT_EQ(cds.asInteger("two"), 2);

    // At login, a first host that is already down is replaced at once.
    Servers again(c);
    // The primary was killed above, so the first connect attempt fails and connectApp has to
    // switch at once.
    again.setAppServer(primary.host());
    EXPECT_TRUE(again.connectApp());
    EXPECT_EQ(again.appServer(), c.olu1BkServer);
}
