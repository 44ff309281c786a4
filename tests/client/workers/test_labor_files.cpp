// The worker register's attachment slots and its labour contract workbook,
// against the real servers, the test database and the file server stand-in.
#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <thread>

#include "common/file_names.h"
#include "common/file_upload.h"
#include "common/globals.h"
#include "screen_kit.h"
#include "services.h"
#include "workers/labor_contract.h"
#include "workers/labor_files_panel.h"

using namespace pomini;

namespace {

constexpr const char* kMid = "WRKF";
constexpr const char* kPw = "Wrkf-Mem1";
constexpr const char* kAdminPw = "Wrkf-Adm1";
// The worker's number keys every laboruseradd row in these tests, and the stored name of slot N is
// "<year>/" followed by this number and N.
const QString kJuno = QStringLiteral("800101-1234560");

// The file server's pages on a loopback port, over a store in a folder, with
// the tokens checked by the application server at `appServerUrl`.
class FileService {
public:
    // The server is bound to a free loopback port before the thread starts, so port() and url()
    // are valid as soon as the constructor returns; listen_after_bind then serves on that socket
    // from the thread.
    FileService(const QString& root, const std::string& appServerUrl)
        : m_store(root.toStdString()) {
        devservices::addFilePages(m_server, m_store,
                                  devservices::appServerTokenCheck(appServerUrl));
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop() must come before join(): listen_after_bind only returns once the server is stopped,
    // so joining first would block forever.
    ~FileService() {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }

private:
    devservices::FileStore m_store;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Runs the unzip tool to print one archive entry to standard output, waiting up to ten seconds;
// whatever reached standard output is returned, so a missing tool or entry gives an empty string
// and the later checks on it fail.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// m_files is the folder the file service stores into, and m_service lives from initTestCase to
// cleanupTestCase so every test shares one port.
class LaborFilesTest : public clienttest::ScreenTest {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<FileService> m_service;

    // Logs in as the member with its admin password, on a copy of the stack's config whose file
    // server address is the local file service, so uploads and downloads reach m_service.
    std::unique_ptr<app::TfrmMain> login() {
        remote::ClientConfig c = m_stack->config();
        c.fileServerUrl = m_service->url();
        return clienttest::loginMain(c, m_msg, {kMid, kPw, "ADMIN", kAdminPw});
    }
    // Reads the worker's attachment rows back from the database; luseq is one-based, so a row with
    // luseq '2' fills files[1] with its file name, update time as text and stored name, and slots
    // with no row stay default.
    workers::FileSlotsOwner owner() {
        workers::FileSlotsOwner o{kJuno, QStringLiteral("s"), QStringLiteral("d"), {}};
        const db::Result r = sql(
            "select luseq, lufname, updatetime::text, lusendfname from laboruseradd "
            "where member_mid = $1 and lujuno = $2",
            {kMid, kJuno.toStdString()});
        for (int i = 0; i < r.rows(); ++i) {
            o.files[std::stoi(r.text(i, 0)) - 1] = {QString::fromStdString(r.text(i, 1)),
                                                     QString::fromStdString(r.text(i, 2)),
                                                     QString::fromStdString(r.text(i, 3))};
        }
        return o;
    }

private slots:
    // The file service checks tokens against the application server on the stack's own port, so it
    // can only be built after startScreenTests has brought that server up.
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kMid, kPw, kAdminPw, "첨부시험건설"});
        QVERIFY(m_files.isValid());
        m_service = std::make_unique<FileService>(
            m_files.path(), "http://127.0.0.1:" + std::to_string(m_stack->config().appPort));
    }
    // The service is reset first so its thread is joined, then the picker and opener hooks are
    // cleared so no later code calls into this test's lambdas.
    void cleanupTestCase() {
        m_service.reset();
        ui::setFilePicker({});
        ui::setFileOpener({});
        stopScreenTests();
    }
    // Every test starts with no attachments and no contract template, one site '000001' and one
    // worker of company '00' on that site, all under this member.
    void init() {
        for (const char* t : {"laboruseradd", "labor", "site", "nmconftext"})
            sql(std::string("delete from ") + t + " where member_mid = $1", {kMid});
        sql("insert into site (member_mid, scode, sname, snuse, smanager) values ($1, '000001', "
            "'강남현장', '0', '최소장')",
            {kMid});
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode) values ($1, '00', $2, "
            "'김철수', '000001')",
            {kMid, kJuno.toStdString()});
        m_msg.clear();
    }

    // The answer lines of the pages: the saved name, the own name, success.
    void filePageAnswers_data() {
        // The mode travels as an int and is cast back in the test body, so the data table needs no
        // column of the enum type.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("fileOrg");
        const int up = int(ui::FileMode::Up), del = int(ui::FileMode::Del);
        // fileOrg is compared as "own name|saved name": the "원본파일명:" line gives the part before
        // the bar and the "확장파일명:" line the part after it.
        QTest::newRow("upload") << up << "확장파일명:a2\n원본파일명:계약.pdf\n파일 업로드 완료\n"
                                << true << "계약.pdf|a2";
        // The success word alone makes the answer complete, and with no name lines both halves are
        // empty, giving just "|".
        QTest::newRow("no name lines") << up << "완료" << true << "|";
        // The own name itself contains the success word and the lines end in CRLF; the name must
        // still come out whole and without the carriage return.
        QTest::newRow("own name with the word of success")
            << up << "확장파일명:a2\r\n원본파일명:완료보고.pdf\r\n완료" << true << "완료보고.pdf|a2";
        QTest::newRow("no success") << up << "업로드할 파일이 없습니다." << false << "";
        QTest::newRow("delete") << del << "삭제완료\n" << true << "";
        QTest::newRow("delete refused") << del << "삭제할 파일이 존재하지 않습니다." << false << "";
    }
    // Each row is parsed by readFilePage with its mode, so the same text can be judged differently
    // for upload and delete.
    void filePageAnswers() {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QFETCH(QString, fileOrg);
        const ui::FileTransfer t = ui::readFilePage(static_cast<ui::FileMode>(mode), text);
        QCOMPARE(t.complete, complete);
        QCOMPARE(t.fileOrg, fileOrg);
    }

    // Slot 2: upload stores "<year>/<number>2" and the file's own name, the
    // download gives the same bytes in the working folder, delete removes the
    // row; a file the server does not have is named as missing and the slot stays.
    void uploadDownloadDelete() {
        // Covers one slot's full cycle through the panel, with the picker and opener hooks
        // replacing the dialogs and the desktop.
        auto main = login();
        QVERIFY(main);
        QTemporaryDir local;
        const QString picked = local.filePath(QStringLiteral("신분증 사본.pdf"));
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given explicitly so all 21 bytes are written, including the bytes that are
        // not valid UTF-8; the download must return these exact bytes.
        const QByteArray bytes("%PDF-1.4 slot two\n\x01\x02\xff", 21);
        f.write(bytes);
        f.close();
        ui::setFilePicker([picked](QWidget*) { return picked; });
        QString opened;
        ui::setFileOpener([&opened](const QString& path) { opened = path; });

        workers::LaborFilesPanel panel(main->servers().sckiTotal());
        QSignalSpy changed(&panel, &workers::LaborFilesPanel::slotsChanged);
        // The panel checks its guards in order: first that a query was made, then that a worker is
        // set, and only then does it upload; each guard shows its own message and stops.
        panel.upload(2);
        QCOMPARE(m_msg.texts, QStringList{"조회 작업 후 작업할 수 있습니다."});
        panel.setQueried(true);
        m_msg.clear();
        panel.upload(2);
        QCOMPARE(m_msg.texts, QStringList{" 근로자를 추가한 후 작업하십시오."});
        // At this point owner() finds no rows, so slot 2 is empty and the upload inserts a new
        // row.
        panel.setOwner(owner());
        m_msg.clear();
        panel.upload(2);
        QCOMPARE(m_msg.texts, QStringList{"파일 업로드가 완료되었습니다. "});
        // Only the successful upload emits slotsChanged; the two refused attempts above emit
        // nothing.
        QCOMPARE(changed.count(), 1);
        const QString year = ui::globals().gsDate.left(4);
        // With the worker number above, the stored name is the first four characters of gsDate, a
        // slash, "800101-1234560" and the slot digit "2".
        QCOMPARE(value("select lusendfname from laboruseradd where member_mid = 'WRKF' and luseq = '2'"),
                 year + QLatin1Char('/') + kJuno + QLatin1Char('2'));
        QCOMPARE(value("select lufname from laboruseradd where member_mid = 'WRKF' and luseq = '2'"),
                 QStringLiteral("신분증 사본.pdf"));

        // The panel keeps the owner it was given, so it is handed a fresh read of the rows before
        // it can show or download the new file.
        panel.setOwner(owner());
        QCOMPARE(panel.fileName(2), QStringLiteral("신분증 사본.pdf"));
        m_msg.clear();
        panel.download(2);
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        // The download is saved under the work folder and the opener hook receives that path,
        // which must then hold the uploaded bytes.
        QVERIFY(QFileInfo(opened).absolutePath().startsWith(QFileInfo(ui::fsWorkFolder()).absoluteFilePath()));
        QFile got(opened);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), bytes);
        // An empty slot does nothing.
        panel.download(1);
        QVERIFY(m_msg.texts.isEmpty());

        // The answers list supplies Yes to the delete confirmation; after a successful delete no
        // laboruseradd row is left for the member.
        m_msg.answers = {QMessageBox::Yes};
        panel.removeFile(2);
        QCOMPARE(m_msg.texts.last(), QStringLiteral("삭제가 완료 되었습니다."));
        QCOMPARE(value("select count(*) from laboruseradd where member_mid = 'WRKF'"),
                 QStringLiteral("0"));

        // The row still names the file the server no longer has.
        sql("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, lusendfname) "
            "values ($1, '00', $2, '3', 'gone.pdf', $3)",
            {kMid, kJuno.toStdString(), (year + "/" + kJuno + "3").toStdString()});
        // The row for slot 3 was inserted straight into the database, so the file server has
        // nothing under its stored name: the download opens nothing and reports the file missing,
        // and the delete is refused and keeps the row, leaving a count of 1.
        panel.setOwner(owner());
        m_msg.clear();
        opened.clear();
        panel.download(3);
        QVERIFY(opened.isEmpty());
        QVERIFY2(m_msg.last().contains(QStringLiteral("파일이 존재하지 않습니다.")), qPrintable(m_msg.last()));
        m_msg.clear();
        m_msg.answers = {QMessageBox::Yes};
        panel.removeFile(3);
        QVERIFY2(m_msg.last().contains(QStringLiteral("삭제할 파일이 존재하지 않습니다.")),
                 qPrintable(m_msg.last()));
        QCOMPARE(value("select count(*) from laboruseradd where member_mid = 'WRKF'"),
                 QStringLiteral("1"));
        main->close();
    }

    // "삭제" asks before it looks at the slot: a slot with nothing stored
    // says so only after a Yes, and a No says nothing more.
    void deleteAsksBeforeLookingAtTheSlot() {
        // The removeFile calls here do not reach the file server or change rows; only the
        // confirmation and the message after it are checked.
        auto main = login();
        QVERIFY(main);
        // Slot 1 empty; slot 2 names a file but keeps no stored name.
        sql("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, lusendfname) "
            "values ($1, '00', $2, '2', 'named.pdf', '')",
            {kMid, kJuno.toStdString()});
        workers::LaborFilesPanel panel(main->servers().sckiTotal());
        panel.setQueried(true);
        panel.setOwner(owner());
        const QString ask = QStringLiteral("업로드된 파일을  삭제하시겠습니까? ");
        const QString nothing = QStringLiteral("삭제할 파일이 존재하지 않습니다.");
        // Slot 1 has no row and slot 2 has a row whose stored name is empty; both count as nothing
        // stored, but the question is always asked first, and the second message appears only
        // after Yes.
        const struct {
            int slot;
            QMessageBox::StandardButton answer;
            QStringList shown;
        } cases[] = {
            {1, QMessageBox::No, {ask}},
            {1, QMessageBox::Yes, {ask, nothing}},
            {2, QMessageBox::No, {ask}},
            {2, QMessageBox::Yes, {ask, nothing}},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            m_msg.answers = {c.answer};
            panel.removeFile(c.slot);
            QVERIFY2(m_msg.texts == c.shown,
                     qPrintable(QString::number(c.slot) + ": " + m_msg.texts.join('|')));
            // Every case's first message box, the question, carries the delete caption.
            QCOMPARE(m_msg.captions.first(), QStringLiteral("업로드파일 삭제"));
        }
        // None of the four cases removed the slot 2 row.
        QCOMPARE(value("select count(*) from laboruseradd where member_mid = 'WRKF'"),
                 QStringLiteral("1"));
        main->close();
    }

    // The pages answer the session's own token only, as the application
    // server judges it: none or a forged one is refused, and the member's own
    // token reaches no other member's folder.
    void filePagesNeedTheSessionsToken() {
        auto main = login();
        QVERIFY(main);
        // The token is the one the panel's server connection holds after login, and the file
        // service asks the application server whether it is valid.
        const std::string token = main->servers().sckiTotal().token().toStdString();
        QVERIFY(!token.empty());
        // The own path names this member's folder; no such file exists there, so a 404 shows the
        // request got past both the token check and the folder check.
        const std::string own = "/miniFile/filedownload.php?fileDir=labor/WRKF/2026&name_save=x_1";
        const std::string other =
            "/miniFile/filedownload.php?fileDir=labor/WRKG/2026&name_save=x_1";
        const struct {
            const char* what;
            std::string path;
            std::string auth;
            int status;
        } cases[] = {
            {"no token", own, "", 401},
            {"forged token", own, "Bearer " + token + "0", 401},
            {"own token, another member's folder", other, "Bearer " + token, 403},
            {"own token, own folder (no such file)", own, "Bearer " + token, 404},
        };
        // A plain HTTP client is used so the headers are exactly those of each case, with no
        // header added by the application's own client.
        httplib::Client c("127.0.0.1", m_service->port());
        for (const auto& k : cases) {
            httplib::Headers headers;
            if (!k.auth.empty()) headers.emplace("Authorization", k.auth);
            auto res = c.Get(k.path, headers);
            // A null result means no answer came back at all, which is reported apart from a wrong
            // status.
            QVERIFY2(res, k.what);
            QVERIFY2(res->status == k.status,
                     qPrintable(QStringLiteral("%1: %2").arg(k.what).arg(res->status)));
        }
        main->close();
    }

    // A downloaded file that is no document or image is never opened: its
    // folder is, and the user is told why.
    void programsOpenTheirFolderOnly() {
        auto main = login();
        QVERIFY(main);
        QTemporaryDir local;
        // The name ends in ".exe" after a document extension; the download is judged by the final
        // extension, so it counts as a program.
        const QString picked = local.filePath(QStringLiteral("계약서.pdf.exe"));
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MZ program");
        f.close();
        ui::setFilePicker([picked](QWidget*) { return picked; });
        QString opened;
        ui::setFileOpener([&opened](const QString& path) { opened = path; });

        workers::LaborFilesPanel panel(main->servers().sckiTotal());
        panel.setQueried(true);
        panel.setOwner(owner());
        panel.upload(1);
        QCOMPARE(m_msg.texts, QStringList{"파일 업로드가 완료되었습니다. "});
        panel.setOwner(owner());
        m_msg.clear();
        panel.download(1);
        // Only the message with this caption is shown, and the opener receives the work folder
        // rather than the file.
        QCOMPARE(m_msg.captions, QStringList{"파일 위치 열기"});
        QVERIFY(QFileInfo(opened).isDir());
        // Canonical paths are compared because the two paths may reach the same folder by
        // different routes, such as symbolic links.
        QCOMPARE(QFileInfo(opened).canonicalFilePath(),
                 QFileInfo(ui::fsWorkFolder()).canonicalFilePath());
        // The program is still saved in that folder; it just is not opened.
        QVERIFY(QFileInfo::exists(QDir(opened).filePath(QStringLiteral("계약서.pdf.exe"))));
        main->close();
    }

    // The contract: the marks filled from the worker, the site and the
    // company row "00"; the form's title merged over A1:I1 at height 50 and
    // the representative in G2.
    void contractWorkbook() {
        auto main = login();
        QVERIFY(main);
        workers::ContractWorker w;
        w.ljuno = kJuno;
        w.lname = QStringLiteral("김/철수");
        w.lscode = QStringLiteral("000001");
        w.sname = QStringLiteral("강남현장");
        // linal is given as eight digits and appears with dashes; the end date is left empty and
        // shows as "--".
        w.linal = QStringLiteral("20261201");
        w.lupr = QStringLiteral("150000");
        // No template yet: the member is told where to write one.
        QVERIFY(workers::pLaborContractExport(main->servers().sckiTotal(), w).isEmpty());
        QCOMPARE(m_msg.texts, QStringList{" 근로계약서 내용이 없습니다. 기초/설정 - 기본설정에서 "
                                          "근로계약서 내용을 확인하세요."});
        // The template is stored as gubn 'H' with CRLF between lines, and each line holds marks
        // the export fills in.
        sql("insert into nmconftext (member_mid, gubn, nctext) values ($1, 'H', $2)",
            {kMid, "ⓒ \r\nⓕ \r\nⓖ ~ ⓗ\r\n기본급 ⓜ원\r\n예금주: ⓢ, ⓐ ⓐ"});
        // Company row '00' supplies the representative and both address parts, which the sheet
        // joins with a space.
        sql("update enter set eowner = '박대표', eaddr1 = '서울시', eaddr2 = '강남구' "
            "where member_mid = $1 and ecode = '00'",
            {kMid});
        m_msg.clear();
        const QString path = workers::pLaborContractExport(main->servers().sckiTotal(), w);
        QVERIFY2(!path.isEmpty(), qPrintable(m_msg.texts.join('|')));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("EXCEL 저장"));
        QCOMPARE(m_msg.texts.last(), QStringLiteral("저장이 완료 되었습니다"));
        // A "/" of the name cannot be part of a file name.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("근로계약서_800101-1_김_철수.xlsx"));
        const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:I1\"/>")), qPrintable(sheet));
        // The regular expression requires a ht attribute of 50 on row 1 of the sheet.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<row r=\"1\"[^>]* ht=\"50\""))));
        // The last expected line shows a mark filled only where it first occurs: the first ⓐ gives
        // the name and the second is left as written.
        for (const char* text : {"근로계약서", "박대표", "서울시 강남구", "기본급 150,000원",
                                 "2026-12-01 ~ --", "예금주: 김/철수, 김/철수 ⓐ"}) {
            QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
        }
        // G2 holds the representative.
        const QRegularExpression g2(QStringLiteral("<c r=\"G2\"[^>]*t=\"s\"[^>]*><v>(\\d+)</v>"));
        const auto m = g2.match(sheet);
        QVERIFY2(m.hasMatch(), qPrintable(sheet.left(2000)));
        QStringList items;
        const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"));
        // Each <si> item is taken non-greedily and its inner tags are stripped, so text split over
        // several runs joins into one string and the list position matches the index in G2.
        for (auto it = si.globalMatch(strings); it.hasNext();) {
            items << it.next().captured(1).remove(QRegularExpression(QStringLiteral("<[^>]+>")));
        }
        QCOMPARE(items.value(m.captured(1).toInt()), QStringLiteral("박대표"));
        main->close();
    }
};

// QTEST_MAIN supplies main, and including the generated moc file compiles the meta-object code
// that Q_OBJECT needs for a class declared in this .cpp file.
QTEST_MAIN(LaborFilesTest)
#include "test_labor_files.moc"
