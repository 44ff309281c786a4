// The HTTP layer against a stand-in peer: error shapes, tokens, timeouts,
// backup hosts and the connection check.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "peer_stand_in.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"

using namespace pomini::remote;
using Answer = PeerStandIn::Answer;

namespace {

// Shorthand for an answer in Reply mode with the given status and body.
Answer reply(int status, const char* body) { return {status, QByteArray(body), Answer::Reply}; }

// One varchar column and one row whose value contains a quote, used wherever a successful Open is
// needed.
const char* const kRows = R"({"columns":[{"name":"sname","type":"varchar"}],"rows":[["O'Neil"]]})";

}  // namespace

// Each row pairs a peer answer with the exception class, SQLSTATE and Outage that Connection::open
// must produce for it.
TEST(RemoteCalls, FailuresOfEachKind) {
    struct Case {
        const char* name;
        Answer answer;
        int timeoutMs;
        const char* kind;
        const char* sqlstate;
        Outage outage;  // how a screen tells the user, and whether a retry may pass
    };
    // The 503 rows differ only in their error code and SQLSTATE, yet must give different outages.
    // The hanging case uses a 300 ms timeout to keep the run short.
    const Case cases[] = {
        {"session refused",
         reply(401, R"({"error":{"code":"unauthorized","message":"세션 없음"}})"), 5000, "session",
         "", Outage::None},
        {"syntax error",
         reply(400,
               R"({"error":{"code":"sql_error","message":"syntax error","sqlstate":"42601"}})"),
         5000, "database", "42601", Outage::None},
        {"database down",
         reply(503, R"({"error":{"code":"db_unavailable","message":"db","sqlstate":"08006"}})"),
         5000, "database", "08006", Outage::Unavailable},
        {"server busy", reply(503, R"({"error":{"code":"busy","message":"busy"}})"), 5000,
         "database", "", Outage::Busy},
        {"statement past its limit",
         reply(504, R"({"error":{"code":"timeout","message":"t","sqlstate":"57014"}})"), 5000,
         "database", "57014", Outage::StatementTimeout},
        {"error without body", reply(500, ""), 5000, "database", "", Outage::None},
        {"not json", reply(200, "<html>"), 5000, "protocol", "", Outage::None},
        {"dropped", {200, {}, Answer::Drop}, 5000, "connection", "", Outage::Lost},
        {"no answer", {200, {}, Answer::Hang}, 300, "connection", "", Outage::TimedOut},
    };
    for (const Case& c : cases) {
        // A fresh peer and connection per case keep one case's failure from reaching the next.
        PeerStandIn peer;
        peer.handler = [&](const PeerStandIn::Request& r) {
            // EchoString gets a plain success, so connecting passes and only the Open call meets
            // the case's answer.
            return r.path.endsWith("/EchoString") ? reply(200, "{}") : c.answer;
        };
        Connection conn("sckiTotal", "TServerMethods2", 8110);
        conn.setTimeoutMs(c.timeoutMs);
        conn.connectServerPort(peer.host(), 0);
        QString kind;
        QString sqlstate;
        Outage outage = Outage::None;
        // The inner catch records outageOf for any exception and rethrows, so the outer typed
        // catches still decide the kind.
        try {
            try {
                conn.open("dstpFind1", "select 1");
                kind = "none";
            } catch (const std::exception& e) {
                outage = outageOf(e);
                throw;
            }
        } catch (const SessionError&) {
            kind = "session";
        } catch (const DatabaseError& e) {
            kind = "database";
            sqlstate = e.sqlstate();
        } catch (const ProtocolError&) {
            kind = "protocol";
        } catch (const ConnectionError&) {
            kind = "connection";
        }
        EXPECT_EQ(kind, QString(c.kind)) << c.name;
        EXPECT_EQ(sqlstate, QString(c.sqlstate)) << c.name;
        EXPECT_EQ(outage, c.outage) << c.name;
        // After a connection-level failure the connection must no longer report itself connected.
        if (kind == "connection") {
            EXPECT_FALSE(conn.connected()) << c.name;
        }
    }
}

TEST(RemoteCalls, RefusedPortIsAConnectionError) {
    Connection conn("sckiBase", "TServerMethods1", 8000);
    try {
        // A refused port must throw at connect time with Outage::Unreachable rather than
        // returning.
        conn.connectServerPort(PeerStandIn::deadHost(), 0);
        ADD_FAILURE() << "a refused port connected";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(outageOf(e), Outage::Unreachable);
    }
    EXPECT_FALSE(conn.connected());
    // A connection never pointed at a host must still throw ConnectionError from open, not some
    // other error.
    Connection noHost("sckiBase", "TServerMethods1", 8000);
    EXPECT_THROW(noHost.open("dstpFind1", "select 1"), ConnectionError);
}

TEST(RemoteCalls, RequestsCarryProviderParametersAndToken) {
    PeerStandIn peer;
    peer.handler = [](const PeerStandIn::Request& r) {
        if (r.path.endsWith("/Authenticate")) {
            // Any password but "Right" gets a 401 login_failed, which authenticate must turn into
            // false without throwing.
            if (r.json().value("password").toString() != "Right")
                return reply(401, R"({"error":{"code":"login_failed","message":"x"}})");
            return reply(200, R"({"token":"tok-123","expires":"2099-01-01 00:00:00"})");
        }
        if (r.path.endsWith("/Open")) return reply(200, kRows);
        if (r.path.endsWith("/ExecuteBatch")) return reply(200, R"({"affected":[1,0]})");
        if (r.path.endsWith("/Execute")) return reply(200, R"({"affected":3})");
        if (r.path.endsWith("/ServerDate")) return reply(200, R"({"now":"2024-12-31 23:59:59"})");
        return reply(200, R"({"value":"echo"})");
    };
    Connection conn("sckiTotal", "TServerMethods2", 8110);
    conn.connectServerPort(peer.host(), 0);

    EXPECT_FALSE(conn.authenticate("DEMO", "wrong"));
    // A failed login leaves no token behind.
    EXPECT_TRUE(conn.token().isEmpty());
    ASSERT_TRUE(conn.authenticate("DEMO", "Right"));
    EXPECT_EQ(conn.token(), "tok-123");

    // The quoted value travels as a separate JSON parameter for $1 and is never spliced into the
    // SQL text.
    const QueryResult r = conn.open("dstpFind1", "select sname from site where scode = $1",
                                    {QString::fromUtf8("O'Neil")});
    const PeerStandIn::Request& open = peer.requests.back();
    EXPECT_EQ(open.path, "/datasnap/rest/TServerMethods2/Open");
    // Once authenticated, calls carry the token as a bearer authorization header.
    EXPECT_EQ(open.headers.value("authorization"), "Bearer tok-123");
    EXPECT_EQ(open.json().value("provider").toString(), "dstpFind1");
    EXPECT_EQ(open.json().value("params").toArray().at(0).toString(), "O'Neil");
    EXPECT_EQ(r.rows.at(0).at(0).toString(), "O'Neil");

    EXPECT_EQ(conn.execute("dstpFind1", "update site set sname = $1", {QString("x")}), 3);
    // A batch sends both statements in one request, and the affected counts come back in statement
    // order.
    EXPECT_EQ(conn.executeBatch("dstpFind1", {{"delete from a where k = $1", {1}},
                                              {"insert into a values ($1)", {1}}}),
              (std::vector<qint64>{1, 0}));
    EXPECT_EQ(peer.requests.back().json().value("statements").toArray().size(), 2);

    // The server's "2024-12-31 23:59:59" splits into "20241231" and "23:59:59".
    EXPECT_EQ(fsServerDate(conn), "20241231");
    EXPECT_EQ(fsServerTimeS(conn), "23:59:59");
    // The server date is fetched with GET, unlike the POST bodies read above.
    EXPECT_EQ(peer.requests.back().method, "GET");
    // Each call asks the server again.
    const int before = peer.count("/ServerDate");
    fdServerDateTime(conn);
    EXPECT_EQ(peer.count("/ServerDate"), before + 1);

    // Although conn was built for TServerMethods2, the echo goes to TServerMethods1.
    conn.echoString("USER1");
    EXPECT_EQ(peer.requests.back().path, "/datasnap/rest/TServerMethods1/EchoString");
}

// fbTableOpen reports an SQL error by returning false and closing the set. It logs exactly one
// line with the statement text and the error, never the bound values.
TEST(RemoteSql, OpenFailureIsQuietAndLogsNoValues) {
    PeerStandIn peer;
    peer.handler = [](const PeerStandIn::Request& r) {
        // Only texts starting with the misspelt "selec " fail with 42601; everything else gets
        // kRows.
        if (r.json().value("sql").toString().startsWith("selec "))
            return reply(
                400,
                R"({"error":{"code":"sql_error","message":"syntax error at or near \"selec\"","sqlstate":"42601"}})");
        return reply(200, kRows);
    };
    Connection conn("sckiTotal", "TServerMethods2", 8110);
    conn.connectServerPort(peer.host(), 0);
    DataSet set;
    // The log is cleared and given a sink that captures lines into a local list.
    DiagnosticLog::clear();
    QStringList sunk;
    DiagnosticLog::setSink([&](const QString& line) { sunk << line; });

    ASSERT_TRUE(fbTableOpen(conn, set, "dstpFind1", "select sname from site"));
    EXPECT_EQ(set.asString("sname"), "O'Neil");
    // The bound "secret-pw" must stay out of the logged line checked below.
    EXPECT_FALSE(fbTableOpen(conn, set, "dstpFind1", "selec * from puser where pupw = $1",
                             {QString("secret-pw")}));
    EXPECT_FALSE(set.active());
    ASSERT_EQ(sunk.size(), 1);
    EXPECT_TRUE(sunk[0].contains("selec * from puser")) << sunk[0].toStdString();
    EXPECT_TRUE(sunk[0].contains("42601") || sunk[0].contains("syntax error"));
    EXPECT_FALSE(sunk[0].contains("secret-pw"));
    // The sink sees the same lines the log keeps.
    EXPECT_EQ(DiagnosticLog::lines(), sunk);
    // Removing the sink here stops later tests from writing into the local list after it is gone.
    DiagnosticLog::setSink(nullptr);

    // Execute raises; the borrowed set is closed first.
    fbTableOpen(conn, set, "dstpFind1", "select sname from site");
    // Unlike fbTableOpen, pExecSql lets the DatabaseError through.
    EXPECT_THROW(pExecSql(conn, set, "dstpFind1", "selec 1"), DatabaseError);
    EXPECT_FALSE(set.active());
}

TEST(RemoteSql, QuotingForBuiltText) {
    struct Case {
        const char* value;
        int nesting;
        const char* literal;
    };
    // Each nesting level doubles every quote of the literal one level below: "'O''Neil'" becomes
    // "''O''''Neil''" at level 1.
    const Case cases[] = {
        {"O'Neil", 0, "'O''Neil'"},
        {"O'Neil", 1, "''O''''Neil''"},
        {"O'Neil", 2, "''''O''''''''Neil''''"},
        {"", 0, "''"},
        {"김'", 0, "'김'''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoteLiteral(QString::fromUtf8(c.value), c.nesting),
                  QString::fromUtf8(c.literal));
}

namespace {

ClientConfig configFor(const QString& base, const QString& baseBk) {
    ClientConfig c;
    c.baseServer = base;
    c.baseBkServer = baseBk;
    c.olu1Prefix = "localhost:";
    c.olu2Prefix = "127.0.0.3:";
    c.connectTimeoutMs = 2000;
    c.timeoutMs = 2000;
    return c;
}

}  // namespace

// connectBase tries the base server, then its backup. It returns false when both refuse or the
// backup is empty.
TEST(Failover, BaseServerThenItsBackup) {
    PeerStandIn live;
    const QString dead = PeerStandIn::deadHost();
    struct Case {
        QString base, backup;
        bool connected;
        QString usedHost;
    };
    const Case cases[] = {
        {live.host(), dead, true, "127.0.0.1"},
        {dead, live.host(), true, "127.0.0.1"},
        {dead, PeerStandIn::deadHost(), false, ""},
        {dead, "", false, ""},
    };
    for (const Case& c : cases) {
        Servers servers(configFor(c.base, c.backup));
        EXPECT_EQ(servers.connectBase(), c.connected) << c.base.toStdString();
        if (c.connected) {
            EXPECT_EQ(servers.sckiBase().port(), live.port());
        }
    }
    EXPECT_EQ(msgBaseUnreachable(), QString::fromUtf8("서버에 접속할 수 없습니다."));
}

TEST(Failover, ApplicationServerByPrefix) {
    PeerStandIn live;
    // Prefix of application server 1 ("localhost:"), nothing listening: its backup is used
    // and becomes the application server.
    {
        ClientConfig c = configFor("", "");
        c.olu1BkServer = live.host();
        Servers servers(c);
        // The "localhost" name makes the dead host match olu1's prefix, so olu1BkServer is tried
        // next.
        servers.setAppServer(PeerStandIn::deadHost("localhost"));
        EXPECT_TRUE(servers.connectApp());
        EXPECT_EQ(servers.appServer(), live.host());
        EXPECT_TRUE(servers.sckiTotal().connected());
    }
    // Neither prefix: false, the caller shows the message.
    {
        ClientConfig c = configFor("", "");
        c.olu1BkServer = live.host();
        Servers servers(c);
        const QString host = PeerStandIn::deadHost("127.0.0.2");
        servers.setAppServer(host);
        EXPECT_FALSE(servers.connectApp());
        EXPECT_EQ(servers.appServer(), host);
    }
    // The backup silent too: the error reaches the caller.
    {
        ClientConfig c = configFor("", "");
        c.olu1BkServer = PeerStandIn::deadHost();
        Servers servers(c);
        servers.setAppServer(PeerStandIn::deadHost("localhost"));
        // With the matching backup also refusing, connectApp throws instead of returning false.
        EXPECT_THROW(servers.connectApp(), ConnectionError);
    }
    // A live first host stays.
    {
        Servers servers(configFor("", ""));
        servers.setAppServer(live.host());
        EXPECT_TRUE(servers.connectApp());
        EXPECT_EQ(servers.appServer(), live.host());
    }
    EXPECT_TRUE(msgAppUnreachable("1588-0000")
                    .contains(QString::fromUtf8("모니락(1588-0000)에 전화주세요.")));
}

TEST(ConnectionCheckTest, CountdownArithmetic) {
    PeerStandIn live;
    Servers servers(configFor("", ""));
    servers.setAppServer(live.host());
    ASSERT_TRUE(servers.connectApp());
    // The lambda supplies the value sent with each echo, checked below as "USER1".
    ConnectionCheck check(servers, [] { return QString("USER1"); });

    // At login the counter is 0: the tick only sets it to 15 (-1 mod 15 is -1).
    check.countdown();
    EXPECT_EQ(check.viConnectCnt(), 15);
    EXPECT_EQ(live.count("TServerMethods1/EchoString"), 0);

    // Ticks from 15: the check runs when the counter reaches 0, then it restarts at 15.
    int checks = 0;
    std::vector<int> at;
    for (int tick = 1; tick <= 32; ++tick) {
        check.countdown();
        const int now = live.count("TServerMethods1/EchoString");
        if (now != checks) at.push_back(tick);
        checks = now;
    }
    // 15 → 0 at tick 15; 0 → -1 → 15 at tick 16; 15 → 0 at tick 31.
    EXPECT_EQ(at, (std::vector<int>{15, 31}));
    EXPECT_EQ(live.requests.back().json().value("value").toString(), "USER1");
    EXPECT_TRUE(check.lastEchoOk());
}

TEST(ConnectionCheckTest, FailedEchoStartsTimerAndBackupTakesOver) {
    PeerStandIn primary;
    PeerStandIn backup;
    bool primaryDown = false;
    primary.handler = [&](const PeerStandIn::Request&) {
        return primaryDown ? Answer{200, {}, Answer::Drop} : reply(200, R"({"value":""})");
    };
    ClientConfig c = configFor("", "");
    c.olu1Prefix = primary.host().left(10);
    c.olu1BkServer = QStringLiteral("localhost:%1").arg(backup.port());
    Servers servers(c);
    servers.setAppServer(primary.host());
    ASSERT_TRUE(servers.connectApp());
    ConnectionCheck check(servers, [] { return QString("USER1"); });
    // The spy records each echo result that the check signals.
    QSignalSpy state(&check, &ConnectionCheck::echoStateChanged);

    primaryDown = true;
    // The first check reaches the dropped primary and fails, which starts timer1 and sets the
    // counter to 15.
    check.pConnectEcho();
    EXPECT_FALSE(check.lastEchoOk());
    EXPECT_TRUE(check.timer1().isActive());
    EXPECT_EQ(check.viConnectCnt(), 15);

    // The next check finds the primary gone, connects the backup and echoes there.
    check.pConnectEcho();
    EXPECT_TRUE(check.lastEchoOk());
    EXPECT_FALSE(check.timer1().isActive());
    EXPECT_EQ(servers.appServer(), c.olu1BkServer);
    EXPECT_EQ(backup.count("/EchoString"), 2);  // connect check and echo
    ASSERT_EQ(state.count(), 2);
    // The second signal carries true, the backup's successful echo.
    EXPECT_EQ(state.at(1).at(0).toBool(), true);
}

TEST(ConnectionCheckTest, NoBackupShowsMessageAndKeepsTrying) {
    ClientConfig c = configFor("", "");
    Servers servers(c);
    servers.setAppServer(PeerStandIn::deadHost("127.0.0.2"));
    ConnectionCheck check(servers, [] { return QString("U"); });
    QStringList shown;
    check.setMessageHandler([&](const QString& m) { shown << m; });

    check.pConnectEcho();  // echo fails: timer on, counter 15
    EXPECT_FALSE(check.lastEchoOk());
    EXPECT_TRUE(shown.isEmpty());
    for (int i = 0; i < 15; ++i) check.countdown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], msgAppUnreachableCheck());
    // The check ended before the echo: the timer still runs and the counter goes
    // 0 → -1 → 15, so the next try comes 16 ticks later.
    EXPECT_TRUE(check.timer1().isActive());
    for (int i = 0; i < 15; ++i) check.countdown();
    EXPECT_EQ(shown.size(), 1);
    check.countdown();
    EXPECT_EQ(shown.size(), 2);
}

TEST(ConnectionCheckTest, TickDuringAPendingCallIsSkipped) {
    PeerStandIn live;
    Servers servers(configFor("", ""));
    servers.setAppServer(live.host());
    ASSERT_TRUE(servers.connectApp());
    ConnectionCheck check(servers, [] { return QString("U"); });
    // At 1 the next tick would reach 0 and run a check.
    check.setConnectCnt(1);  // the next tick would run a check
    bool busyInside = false;
    live.handler = [&](const PeerStandIn::Request& r) {
        if (r.path.endsWith("/Open")) {
            // The answer is being waited for: a timer firing now must not start
            // a second call on the same connection.
            busyInside = Connection::busy();
            // This tick arrives while Open is still waiting for the peer.
            check.countdown();
            return reply(200, kRows);
        }
        return reply(200, "{}");
    };
    DataSet set;
    // Open reaches the handler, which records the busy state and ticks once before answering.
    ASSERT_TRUE(fbTableOpen(servers.sckiTotal(), set, "dstpFind1", "select 1"));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(Connection::busy());
    // The skipped tick did not use up the count, so the counter is still 1, and the next tick runs
    // the echo.
    EXPECT_EQ(check.viConnectCnt(), 1);
    EXPECT_EQ(live.count("TServerMethods1/EchoString"), 0);
    check.countdown();
    EXPECT_EQ(live.count("TServerMethods1/EchoString"), 1);
}
