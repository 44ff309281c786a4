// The version check of the main window's first show through the real stack:
// a loopback update server, the per-user version values, the session given
// back before an upgrade, and the helper run only when its signature verifies.
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>
#include <thread>

#include "common/globals.h"
#include "screen_kit.h"
#include "session/auth_file.h"
#include "session/version_check.h"
#include "upgrader/signature.h"

using namespace pomini;

namespace {

constexpr const char* kMid = "MVERA";
constexpr const char* kMemberPw = "Ver-Mem1";
constexpr const char* kAdminPw = "Ver-Adm1";

// Creates the parent folder first, so a file in a folder that does not exist yet can still be
// written. A failed open is recorded as a test failure, but QVERIFY only returns from this helper,
// so the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // WriteOnly truncates the file, so each publish() or overwrite fully replaces what an earlier
    // case left there.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Runs the version check against a loopback httplib server that serves files out of m_update. A
// fresh key pair's public half goes into the client configuration, so helpers signed in init()
// verify and any other helper does not.
class VersionCheckTest : public clienttest::ScreenTest {
    Q_OBJECT

    httplib::Server m_http;
    // Runs the server's listen loop beside the Qt test thread; cleanupTestCase stops the server
    // before joining it.
    std::thread m_thread;
    // Port chosen by bind_to_any_port; it is written into the published and installed ServerDir
    // URLs.
    int m_port = 0;
    // Folder whose files are answered for /update/<name>; it also holds the marker file the helper
    // writes.
    QTemporaryDir m_update;
    // Made once per run; publicPem goes to config().publisherKey and privatePem signs each helper
    // in init().
    upgrade::KeyPair m_keys;

    QString served(const QString& name) const { return QDir(m_update.path()).filePath(name); }
    // The client's working folder, where the check stores what it downloads and where leftovers
    // are expected to be removed.
    QString work(const QString& name) const { return QDir(ui::fsWorkPath()).filePath(name); }
    // The helper script writes its arguments here, so the file existing proves the helper was
    // started.
    QString marker() const { return QDir(m_update.path()).filePath(QStringLiteral("started")); }

    // The stack's configuration with this run's publisher key and an ini path under the test home;
    // the started helper is expected to receive that path after --config.
    remote::ClientConfig config() const {
        remote::ClientConfig c = m_stack->config();
        c.publisherKey = QString::fromStdString(m_keys.publicPem);
        c.sourcePath = QDir(m_home.path()).filePath(QStringLiteral("pomini.ini"));
        return c;
    }

    // Writes the version file the server hands out: VER is the published version, ServerDir points
    // back at this server's port, and ExeDirUp names the helper to fetch. otherOutcomes passes
    // "../x" there to try a name that leaves the folder.
    void publish(const QString& ver, const QString& exeDirUp = QStringLiteral("pominiup.exe")) {
        writeAll(served(QStringLiteral("newpomini.ini")),
                 QStringLiteral("[POMINI_INFO]\r\nVER=%1\r\nInfoFName=newpomini.ini\r\n"
                                "ServerDir=http://127.0.0.1:%2/update/\r\n[POMINI_INFO_PC]\r\n"
                                "ExeDir=setup.exe\r\nExeDirUp=%3\r\n")
                     .arg(ver)
                     .arg(m_port)
                     .arg(exeDirUp)
                     .toUtf8());
    }

    // Stores the installed version and where to look for updates in the per-user settings; passing
    // a port where nothing listens makes the update server unreachable.
    void install(const QString& ver, int port) {
        QSettings s(QStringLiteral("pomini"), QStringLiteral("pomini"));
        s.setValue(QStringLiteral("Ver"), ver);
        s.setValue(QStringLiteral("ServerDir"),
                   QStringLiteral("http://127.0.0.1:%1/update/").arg(port));
        s.setValue(QStringLiteral("InfoFName"), QStringLiteral("newpomini.ini"));
        // Flushed so the values are on disk before the client reads them through its own
        // QSettings.
        s.sync();
    }

    // Logs in as the member with the ADMIN user; firstShow is turned off, and each test then calls
    // fiVersionCheck itself.
    std::unique_ptr<app::TfrmMain> login() {
        clienttest::LoginSteps steps;
        steps.firstShow = false;
        return clienttest::loginMain(config(), m_msg,
                                     {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw),
                                      QStringLiteral("ADMIN"), QString::fromLatin1(kAdminPw)},
                                     steps);
    }

private slots:
    void initTestCase() {
        startScreenTests();
        // The member every test logs in as, with the passwords login() types.
        m_stack->provisionMember({kMid, kMemberPw, kAdminPw, "버전시험건설"});
        m_keys = upgrade::makeKeyPair();
        // The pattern captures a single path segment after /update/.
        m_http.Get(R"(/update/([^/]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       QFile f(served(QString::fromStdString(req.matches[1])));
                       // A name containing '/' or naming no readable file under m_update gets 404.
                       if (req.matches[1].str().find('/') != std::string::npos ||
                           !f.open(QIODevice::ReadOnly)) {
                           res.status = 404;
                           return;
                       }
                       res.set_content(f.readAll().toStdString(), "application/octet-stream");
                   });
        // Bound before the thread starts, so m_port is known before publish() and install() build
        // their URLs.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
    }
    void cleanupTestCase() {
        // Stopping first makes listen_after_bind return; otherwise the join below would wait
        // forever.
        m_http.stop();
        m_thread.join();
        stopScreenTests();
    }
    // Each test starts with no messages, no marker, a freshly signed helper
    // (unsignedHelperIsNotKept overwrites its signature) and no upgrade file name left by an
    // earlier test.
    void init() {
        m_msg.clear();
        // A marker left by an earlier test would satisfy the wait for the helper to start.
        QFile::remove(marker());
        // The helper: a script that notes how it was started, signed.
        const QByteArray helper =
            QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker()).toUtf8();
        writeAll(served(QStringLiteral("pominiup.exe")), helper);
        // The signature covers the exact bytes served, so any change to the helper makes it fail
        // to verify.
        writeAll(served(QStringLiteral("pominiup.exe.sig")),
                 QByteArray::fromStdString(upgrade::sign(helper.toStdString(), m_keys.privatePem)));
        // gsUpgradeFileName gives a reference that outlives each test, so a path set by an earlier
        // upgrade is cleared here.
        session::gsUpgradeFileName().clear();
    }

    // Installed 1.05, published 1.1: the message, the session given back on
    // the server and in the session file, the helper fetched, verified and
    // started with the client's path and configuration.
    void newerVersionStartsTheHelper() {
        // As numbers 1.1 > 1.05, so the check finds an upgrade due.
        install(QStringLiteral("1.05"), m_port);
        publish(QStringLiteral("1.1"));
        auto main = login();
        QVERIFY(main);
        // A key held on the server (a program user's, or an administrator's
        // left by an older client) is given back too.
        sql("update member set mauthkey = 'HELD' where mid = $1", {kMid});
        QVERIFY(!session::AuthFile(session::AuthFile::defaultPath())
                     .value(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))
                     .isEmpty());
        // The key set on the server and the ADMIN entry in the session file are both expected to
        // be gone after this one call.
        QCOMPARE(session::fiVersionCheck(main->servers()), session::VersionResult::Upgrade);
        QCOMPARE(m_msg.texts, QStringList{session::kMsgNewerVersion});
        // coalesce makes a cleared key compare as an empty string, whether it was set to NULL or
        // to ''.
        QCOMPARE(value("select coalesce(mauthkey, '') from member where mid = $1", {kMid}),
                 QString());
        QVERIFY(session::AuthFile(session::AuthFile::defaultPath())
                    .value(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))
                    .isEmpty());
        // The fetched and verified helper is kept in the working folder under the ExeDirUp name.
        QCOMPARE(session::gsUpgradeFileName(), work(QStringLiteral("pominiup.exe")));
        main.reset();
        // The helper runs as its own process, so its marker is polled for up to 10 seconds.
        QVERIFY(session::pStartUpgrade(config()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 10000);
        QFile started(marker());
        QVERIFY(started.open(QIODevice::ReadOnly));
        // trimmed drops the newline echo writes.
        const QString args = QString::fromUtf8(started.readAll()).trimmed();
        // The helper gets the client's executable path and the ini path from config().
        QCOMPARE(args, QStringLiteral("--client %1 --config %2")
                           .arg(QCoreApplication::applicationFilePath(), config().sourcePath));

        // A helper changed after its check is not started, and is deleted.
        writeAll(work(QStringLiteral("pominiup.exe")), "#!/bin/sh\necho changed\n");
        QFile::remove(marker());
        QVERIFY(!session::pStartUpgrade(config()));
        QVERIFY(!QFile::exists(work(QStringLiteral("pominiup.exe"))));
    }

    // A helper whose signature does not verify is not kept: the client ends
    // all the same, with nothing to start.
    void unsignedHelperIsNotKept() {
        install(QStringLiteral("1.05"), m_port);
        publish(QStringLiteral("1.1"));
        // A signature that cannot verify replaces the good one; init() writes a good one again for
        // the next test.
        writeAll(served(QStringLiteral("pominiup.exe.sig")), "forged");
        auto main = login();
        QVERIFY(main);
        // Still Upgrade: the client ends even though nothing will be started.
        QCOMPARE(session::fiVersionCheck(main->servers()), session::VersionResult::Upgrade);
        QVERIFY(session::gsUpgradeFileName().isEmpty());
        QVERIFY(!QFile::exists(work(QStringLiteral("pominiup.exe"))));
    }

    // The other outcomes: the same version removes the leftovers silently;
    // an unreadable version file or an update server that does not answer
    // gives the update error and work goes on; nothing is written outside the
    // working folder.
    void otherOutcomes() {
        // Listening and then closing yields a local port where nothing answers, used by the
        // "server down" case.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int downPort = closed.serverPort();
        closed.close();
        // The first case finds the same version; the others are a version of 0, a version that is
        // not a number, an unreachable server and a helper name leading outside the folder. Each
        // of those ends in the update error.
        const struct {
            const char* name;
            QString installed;
            QString published;
            QString exeDirUp;
            bool serverDown;
            QStringList messages;
        } cases[] = {
            {"same version",
             QStringLiteral("1.1"),
             QStringLiteral("1.1"),
             QStringLiteral("pominiup.exe"),
             false,
             {}},
            {"VER 0",
             QStringLiteral("1.05"),
             QStringLiteral("0"),
             QStringLiteral("pominiup.exe"),
             false,
             {session::kMsgUpdateUnreachable}},
            {"not a number",
             QStringLiteral("1.05"),
             QStringLiteral("abc"),
             QStringLiteral("pominiup.exe"),
             false,
             {session::kMsgUpdateUnreachable}},
            {"server down",
             QStringLiteral("1.05"),
             QStringLiteral("1.1"),
             QStringLiteral("pominiup.exe"),
             true,
             {session::kMsgUpdateUnreachable}},
            {"name outside",
             QStringLiteral("1.05"),
             QStringLiteral("1.1"),
             QStringLiteral("../x"),
             false,
             {session::kMsgUpdateUnreachable}},
        };
        // One login serves every case; each case rewrites the installed and published values.
        auto main = login();
        QVERIFY(main);
        // No case gives the session back, so this key must still be there after the loop.
        sql("update member set mauthkey = 'HELD' where mid = $1", {kMid});
        for (const auto& c : cases) {
            m_msg.clear();
            // A leftover helper is laid down before each case, to see whether the check removes
            // it.
            writeAll(work(QStringLiteral("pominiup.exe")), "left over");
            install(c.installed, c.serverDown ? downPort : m_port);
            publish(c.published, c.exeDirUp);
            // Every case returns CarryOn, so work goes on.
            QCOMPARE(session::fiVersionCheck(main->servers()), session::VersionResult::CarryOn);
            QVERIFY2(m_msg.texts == c.messages, c.name);
            if (!c.messages.isEmpty())
                QCOMPARE(m_msg.captions.last(), session::kCaptionUpdateError);
            // Leftovers go only when no upgrade is due.
            QCOMPARE(QFile::exists(work(QStringLiteral("pominiup.exe"))), !c.messages.isEmpty());
            if (c.messages.isEmpty())
                QVERIFY(!QFile::exists(work(QStringLiteral("newpomini.ini"))));
            // The "../x" name must not create a file x in the home folder.
            QVERIFY(!QFile::exists(QDir(m_home.path()).filePath(QStringLiteral("x"))));
            QVERIFY(session::gsUpgradeFileName().isEmpty());
        }
        // Still HELD after all five cases.
        QCOMPARE(value("select mauthkey from member where mid = $1", {kMid}),
                 QStringLiteral("HELD"));
    }
};

QTEST_MAIN(VersionCheckTest)
#include "test_version_check.moc"
