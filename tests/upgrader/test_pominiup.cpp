// pominiup as the client starts it: the real binary, a dummy client in a
// temporary folder, the per-user version values, and a loopback update server
// holding a test installer (a script that writes a marker) with or without a
// valid signature.  Whenever no verified installer is opened, the client gets
// its own name back.
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <thread>

#include "upgrader/signature.h"
#include "upgrader/up_windows.h"
#include "upgrader/update_files.h"
#include "upgrader/upgrade_run.h"

using namespace pomini;

namespace {

// openssl quietly (key generation draws progress on the error output).
int openssl(const QStringList& args) {
    // The error output is discarded. The result is -1 when openssl does not finish within 60 s or
    // cannot be started.
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) ? p.exitCode() : -1;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing file and an empty file both read as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first. A failing QVERIFY returns only from this helper, so the
    // calling test keeps running.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// One loopback HTTP server and two key pairs last for the whole test run. m_dir is replaced by
// newWorld for each scenario, and the server always serves the update folder of whichever world is
// current.
class PominiupTest : public QObject {
    Q_OBJECT

    httplib::Server m_http;
    // Runs the blocking listen loop; cleanupTestCase stops and joins it.
    std::thread m_thread;
    // Chosen when initTestCase binds. newWorld and versionFile write it into URLs, so they only
    // work after initTestCase.
    int m_port = 0;
    QTemporaryDir m_keys;
    QString m_key, m_pub, m_otherKey;
    // Held by pointer so newWorld can swap in a fresh temporary folder. path() and every helper
    // built on it need newWorld to have run first.
    std::unique_ptr<QTemporaryDir> m_dir;  // one run's world

    QString path(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }
    QString update(const QString& name) const { return path(QStringLiteral("update/") + name); }
    QString clientPath() const { return path(QStringLiteral("app/pelmoramini")); }
    QString marker() const { return path(QStringLiteral("marker")); }

    // Uses the tool's "publish sign". The cases below rely on it leaving the signature beside the
    // file as NAME.sig.
    void sign(const QString& file, const QString& keyFile) {
        QProcess tool;
        tool.start(QStringLiteral(POMINI_TOOL_BIN),
                   {QStringLiteral("publish"), QStringLiteral("sign"), keyFile, file});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
    }

    // A new world: the client, its pomini.ini, the version values of this
    // user and the update folder with a signed installer, VER 1.1.
    void newWorld(const QString& installed = QStringLiteral("1.05"), bool settings = true) {
        // Replacing the pointer destroys the previous QTemporaryDir and its folder.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeAll(clientPath(), "old client");
        // The client's pomini.ini names the public half of m_key, so only installers signed with
        // m_key should verify.
        writeAll(path(QStringLiteral("app/pomini.ini")),
                 QStringLiteral("[services]\nPublisherKey=%1\n").arg(m_pub).toUtf8());
        // runHelper points XDG_CONFIG_HOME at config/, which is where this file is looked up. The
        // default installed version 1.05 is below the 1.1 that versionFile advertises.
        if (settings) {
            writeAll(path(QStringLiteral("config/pomini/pomini.conf")),
                     QStringLiteral("[General]\nVer=%1\nServerDir=http://127.0.0.1:%2/update/\n"
                                    "InfoFName=newpomini.ini\n")
                         .arg(installed)
                         .arg(m_port)
                         .toUtf8());
        }
        versionFile(QStringLiteral("setup.sh"));
        // The installer only writes "ran" to the marker file, so the marker appearing shows that
        // it was opened.
        writeAll(update(QStringLiteral("setup.sh")),
                 QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(marker()).toUtf8());
        sign(update(QStringLiteral("setup.sh")), m_key);
    }

    // CRLF lines as the server file. ExeDir names the installer on the server; cases point it at a
    // missing file or at "../x".
    void versionFile(const QString& exeDir, const QString& ver = QStringLiteral("1.1")) {
        writeAll(update(QStringLiteral("newpomini.ini")),
                 QStringLiteral("[POMINI_INFO]\r\nVER=%1\r\nInfoFName=newpomini.ini\r\n"
                                "ServerDir=http://127.0.0.1:%2/update/\r\n\r\n[POMINI_INFO_PC]\r\n"
                                "LocalAlias=pomini\r\nExeDir=%3\r\nExeDirUp=pominiup.exe\r\n")
                     .arg(ver)
                     .arg(m_port)
                     .arg(exeDir)
                     .toUtf8());
    }

    struct Run {
        // Stays -1 when the helper does not finish within 60 s.
        int exitCode = -1;
        QString errors;
    };
    Run runHelper() {
        QProcess helper;
        // POMINI_HOME puts downloads under home/, and XDG_CONFIG_HOME puts the per-user settings
        // inside the world. The offscreen platform lets windows open with no display.
        // POMINI_CONFIG is removed so an outside value cannot redirect the run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POMINI_HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("POMINI_CONFIG"));
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(POMINIUP_BIN),
                     {QStringLiteral("--client"), clientPath(), QStringLiteral("--config"),
                      path(QStringLiteral("app/pomini.ini")), QStringLiteral("--unattended")});
        Run r;
        if (!helper.waitForFinished(60000)) return r;
        r.exitCode = helper.exitCode();
        r.errors = QString::fromUtf8(helper.readAllStandardError());
        return r;
    }

    QString downloaded(const QString& name) const {
        // Where a downloaded installer is expected; the tests check for it with and without a
        // verified signature.
        return path(QStringLiteral("home/pomini/") + name);
    }

private slots:
    // Creates the trusted pair (m_key, m_pub) and a second pair used only for the wrong-key case,
    // both with "publish key".
    void initTestCase() {
        QVERIFY(m_keys.isValid());
        m_key = QDir(m_keys.path()).filePath(QStringLiteral("key.pem"));
        m_pub = QDir(m_keys.path()).filePath(QStringLiteral("pub.pem"));
        m_otherKey = QDir(m_keys.path()).filePath(QStringLiteral("other.pem"));
        for (const auto& [priv, pub] :
             {std::pair{m_key, m_pub},
              {m_otherKey, QDir(m_keys.path()).filePath(QStringLiteral("otherpub.pem"))}}) {
            QProcess tool;
            tool.start(QStringLiteral(POMINI_TOOL_BIN),
                       {QStringLiteral("publish"), QStringLiteral("key"), priv, pub});
            QVERIFY(tool.waitForFinished(30000));
            QCOMPARE(tool.exitCode(), 0);
        }
        // The private key is its owner's alone.
        QVERIFY(!(QFile::permissions(m_key) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // One update folder for every run: the current world's.
        m_http.Get(R"(/update/([^/]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       // The captured name is resolved against the current world at request time,
                       // so each new world is served without registering the handler again.
                       const QString file = update(QString::fromStdString(req.matches[1]));
                       // The regex already excludes "/", but ".." and dot-leading names still
                       // match it. isPlainFileName turns those into 404.
                       if (!upgrade::isPlainFileName(QString::fromStdString(req.matches[1])) ||
                           !QFile::exists(file)) {
                           res.status = 404;
                           return;
                       }
                       const QByteArray bytes = readAll(file);
                       res.set_content(bytes.toStdString(), "application/octet-stream");
                   });
        // Binds to a free loopback port; listen_after_bind blocks, so it runs on its own thread.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
    }
    void cleanupTestCase() {
        // stop makes listen_after_bind return; without it, join would wait forever.
        m_http.stop();
        m_thread.join();
    }

    // A newer, signed installer is opened with the client moved aside; an
    // earlier run's pelmoramini.old goes first.
    void newerSignedInstallerRuns() {
        newWorld();
        // A leftover from an earlier run, which must be gone afterwards.
        writeAll(path(QStringLiteral("app/pelmoramini.old")), "older client");
        const Run r = runHelper();
        QCOMPARE(r.exitCode, 0);
        // Polled for up to 10 s rather than checked once, so the installer may finish after the
        // helper has returned.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 10000);
        QVERIFY(!QFile::exists(clientPath()));
        // Only pelmoramini.OLD is left: the client has been moved there with its bytes intact, and
        // the lowercase .old is removed.
        QCOMPARE(QDir(path(QStringLiteral("app")))
                     .entryList({QStringLiteral("pelmoramini.*")}, QDir::Files),
                 QStringList{QStringLiteral("pelmoramini.OLD")});
        QCOMPARE(readAll(path(QStringLiteral("app/pelmoramini.OLD"))), QByteArray("old client"));
        QVERIFY(QFile::exists(downloaded(QStringLiteral("setup.sh"))));
    }

    // Nothing verified, nothing opened: no marker, no download left, the
    // client under its own name, and the reason in Korean.
    void refusedInstallerLeavesTheClient() {
        // Each case changes a fresh world through arrange and names the outcome whose message must
        // appear on the error stream.
        const struct {
            const char* name;
            std::function<void(PominiupTest*)> arrange;
            upgrade::Outcome outcome;
        } cases[] = {
            {"unsigned",
             [](PominiupTest* t) { QFile::remove(t->update(QStringLiteral("setup.sh.sig"))); },
             upgrade::Outcome::BadSignature},
            {"other key",
             [](PominiupTest* t) { t->sign(t->update(QStringLiteral("setup.sh")), t->m_otherKey); },
             upgrade::Outcome::BadSignature},
            {"another file's signature",
             [](PominiupTest* t) {
                 // A valid signature made with the trusted key, but over other bytes, is put in
                 // place of the installer's.
                 writeAll(t->update(QStringLiteral("other.bin")), "another program");
                 t->sign(t->update(QStringLiteral("other.bin")), t->m_key);
                 QFile::remove(t->update(QStringLiteral("setup.sh.sig")));
                 QFile::copy(t->update(QStringLiteral("other.bin.sig")),
                             t->update(QStringLiteral("setup.sh.sig")));
             },
             upgrade::Outcome::BadSignature},
            {"empty signature",
             [](PominiupTest* t) {
                 writeAll(t->update(QStringLiteral("setup.sh.sig")), QByteArray());
             },
             upgrade::Outcome::BadSignature},
            {"missing installer",
             [](PominiupTest* t) { t->versionFile(QStringLiteral("gone.sh")); },
             upgrade::Outcome::DownloadFailed},
            {"not newer",
             [](PominiupTest* t) {
                 // The server advertises the same 1.05 that is installed.
                 t->versionFile(QStringLiteral("setup.sh"), QStringLiteral("1.05"));
             },
             upgrade::Outcome::NotNewer},
            {"no version values",
             [](PominiupTest* t) {
                 // Without pomini.conf there are no per-user version values.
                 QFile::remove(t->path(QStringLiteral("config/pomini/pomini.conf")));
             },
             upgrade::Outcome::NoSettings},
            {"name outside the folder",
             [](PominiupTest* t) { t->versionFile(QStringLiteral("../x")); },
             upgrade::Outcome::VersionUnreadable},
        };
        for (const auto& c : cases) {
            // Every case starts from a fresh, fully signed world before its arrange step runs.
            newWorld();
            c.arrange(this);
            const Run r = runHelper();
            QVERIFY2(r.exitCode == 2, c.name);
            // The \r characters in the expected message are replaced by spaces before searching
            // the error stream for it.
            QVERIFY2(r.errors.contains(upgrade::outcomeMessage(c.outcome).replace(
                         QLatin1String("\r"), QLatin1String(" "))),
                     qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + r.errors));
            // Gives a wrongly started installer time to write the marker before its absence is
            // checked.
            QTest::qWait(300);
            QVERIFY2(!QFile::exists(marker()), c.name);
            QVERIFY2(!QFile::exists(downloaded(QStringLiteral("setup.sh"))), c.name);
            // "../x" resolved against home/pomini lands in home/x, and resolved against app or
            // update it lands in x; neither may exist.
            QVERIFY2(!QFile::exists(path(QStringLiteral("home/x"))), c.name);
            QVERIFY2(!QFile::exists(path(QStringLiteral("x"))), c.name);
            // Both the client and the absence of pelmoramini.OLD show the client was never moved.
            QCOMPARE(readAll(clientPath()), QByteArray("old client"));
            QVERIFY2(!QFile::exists(path(QStringLiteral("app/pelmoramini.OLD"))), c.name);
        }
    }

    // Signatures as openssl makes them, with EC and RSA keys, verify; a
    // changed byte or a public key of another pair does not.
    void opensslSignatures() {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("no openssl");
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("f"));
        writeAll(data, "program bytes");
        // One RSA key and one EC P-256 key, each used for a full sign-and-verify round.
        for (const QStringList& gen :
             {QStringList{QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                          QStringLiteral("RSA")},
              QStringList{QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                          QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:P-256")}}) {
            const QString key = dir.filePath(QStringLiteral("k.pem"));
            const QString pub = dir.filePath(QStringLiteral("p.pem"));
            // Key generation goes through the quiet helper; the public key and the signature come
            // from QProcess::execute.
            QCOMPARE(openssl(gen + QStringList{QStringLiteral("-out"), key}), 0);
            QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                       {QStringLiteral("pkey"), QStringLiteral("-in"), key,
                                        QStringLiteral("-pubout"), QStringLiteral("-out"), pub}),
                     0);
            QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                       {QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                        QStringLiteral("-sign"), key, QStringLiteral("-out"),
                                        data + QStringLiteral(".sig"), data}),
                     0);
            // dgst -sign writes the raw signature bytes, which verifySignature takes together with
            // the PEM public key text.
            const std::string sig = readAll(data + QStringLiteral(".sig")).toStdString();
            const std::string pem = readAll(pub).toStdString();
            QVERIFY(upgrade::verifySignature("program bytes", sig, pem));
            QVERIFY(!upgrade::verifySignature("program bytez", sig, pem));
            // m_pub belongs to a different pair, so a correct signature still fails against it.
            QVERIFY(!upgrade::verifySignature("program bytes", sig, readAll(m_pub).toStdString()));
            QVERIFY(!upgrade::verifySignature("program bytes", sig, "not a key"));
        }
    }

    // Version numbers read with "." whatever the locale; file names from the
    // server become local names only when plain.
    void versionFileRules() {
        // Text that is not a single dotted number, such as "abc" or "1.2.3", gives 0, while "-1"
        // gives -1.
        const std::pair<const char*, double> numbers[] = {{"1.05", 1.05}, {"1.1", 1.1}, {"", 0},
                                                          {"abc", 0},     {"1.2.3", 0}, {"-1", -1}};
        for (const auto& [text, expected] : numbers) {
            QCOMPARE(upgrade::versionNumber(QString::fromLatin1(text)), expected);
        }
        // Names are refused if they start with a dot, contain either slash, contain a colon as in
        // "C:x", or are empty.
        const std::pair<const char*, bool> names[] = {
            {"pominiup.exe", true}, {"setup_1-2.exe", true}, {"../x", false}, {".hidden", false},
            {"a/b", false},         {"a\\b", false},         {"", false},     {"C:x", false}};
        for (const auto& [name, plain] : names)
            QCOMPARE(upgrade::isPlainFileName(QString::fromLatin1(name)), plain);
        // A non-plain ExeDirUp makes the whole file unreadable even though VER is present; LF line
        // ends are accepted too.
        QVERIFY(!upgrade::parseVersionFile(
                     "[POMINI_INFO]\nVER=2\n[POMINI_INFO_PC]\nExeDirUp=../up.exe\n")
                     .readable);
        const upgrade::VersionFile v = upgrade::parseVersionFile(
            "[POMINI_INFO]\r\nVER=1.1\r\nServerDir=http://h/u/"
            "\r\n[POMINI_INFO_PC]\r\nExeDir=s.exe\r\n");
        QVERIFY(v.readable);
        QCOMPARE(v.ver, 1.1);
        QCOMPARE(v.exeDir, QStringLiteral("s.exe"));
    }

    // The two windows, as the user sees them.
    void windows() {
        // Screenshots go to a folder fixed at build time, created if it is missing.
        const QString dir = QString::fromLatin1(POMINI_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        upgrade::TfrmClientMain first;
        first.lblName()->setText(QStringLiteral("pelmoramini.exe"));
        first.progress()->setValue(40);
        first.show();
        QCOMPARE(first.windowTitle(), QStringLiteral("자동 업그레이드"));
        QVERIFY(first.grab().save(QDir(dir).filePath(QStringLiteral("pominiup_client_main.png"))));
        upgrade::TfrmUpmain up;
        QCOMPARE(up.lblState()->text(), QStringLiteral("업그레이드 준비중 입니다."));
        up.lblName()->setText(QStringLiteral("pelmoramini-setup.exe"));
        up.lblState()->setText(QStringLiteral("업그레이드화일 다운로드중..."));
        // 3 MiB of 8 MiB is 37.5 percent, and the bar is expected to show 37.
        up.showBytes(3 * 1024 * 1024, 8 * 1024 * 1024);
        QCOMPARE(up.oPrgBar()->value(), 37);
        up.show();
        QVERIFY(up.grab().save(QDir(dir).filePath(QStringLiteral("pominiup_upmain.png"))));
    }
};

// QTEST_MAIN supplies main() for the test class; widgets are needed because windows() shows real
// windows.
QTEST_MAIN(PominiupTest)
#include "test_pominiup.moc"
