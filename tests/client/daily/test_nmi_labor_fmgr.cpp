// Face-recognition enrolment as a user works it: real widgets against the real
// servers, the four databases and the face service stand-in over verified TLS.
#include <QBuffer>
#include <QImage>
#include <QtTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "daily/face_mgr_store.h"
#include "daily/face_reset.h"
#include "daily/nmi_labor_fmgr.h"
#include "db/roles.h"
#include "devservices/devservices_harness.h"
#include "remote/remote_error.h"
#include "screen_kit.h"
#include "tls_cert.h"

using namespace pomini;
using daily::TfrmNMILaborFMgr;

namespace {

// Two members, each with a member password and an ADMIN password. login() picks the pair by
// comparing the member code with kMidA.
constexpr const char* kMidA = "FCMA";
constexpr const char* kPwA = "Fcma-Mem1";
constexpr const char* kAdmA = "Fcma-Adm1";
constexpr const char* kMidB = "FCMB";
constexpr const char* kPwB = "Fcmb-Mem1";
constexpr const char* kAdmB = "Fcmb-Adm1";
// Worker numbers of member A's two workers. Only the kJuno worker holds kCard.
constexpr const char* kJuno = "800101-1234567";
constexpr const char* kOtherJuno = "810202-1234568";
constexpr const char* kCard = "C0000001";

// Encodes a 64x48 solid-colour image as JPEG bytes. Each read gets its own colour, so the tests
// can tell by byte equality which read's photo ended up stored.
std::string jpeg(QColor color) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// kCardPic goes to his card reads, kMPic to the card-matched tablet read, kJPic to the
// number-matched tablet read and kOtherPic to the other worker's reads.
const std::string kCardPic = jpeg(Qt::red);
const std::string kMPic = jpeg(Qt::green);
const std::string kJPic = jpeg(Qt::blue);
const std::string kOtherPic = jpeg(Qt::yellow);

// The item texts in list order, so a whole list can be compared at once.
QStringList captions(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// Each test logs in afresh through login(config(...)). init() wipes and reseeds member A's sites,
// workers and terminal reads before every test.
class NmiLaborFMgrTest : public clienttest::ScreenTest {
    Q_OBJECT

    std::unique_ptr<devtest::DevServices> m_face;

    // term and face run admin SQL on the terminal and face databases. The inherited sql and value
    // helpers cover the member database.
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin(db::kTermDb, text, params);
    }
    db::Result face(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin(db::kFaceDb, text, params);
    }
    // Returns the first cell of the first row, or an empty QString when the query returns no rows.
    QString faceValue(const std::string& text, const db::Params& params = {}) {
        const db::Result r = face(text, params);
        return r.rows() ? QString::fromStdString(r.text(0, 0)) : QString();
    }
    // The face database host is always set to the loopback address. The face service URL and CA
    // file are replaced only when a service is given, so passing null keeps the stack's own
    // values.
    remote::ClientConfig config(const devtest::DevServices* service) {
        remote::ClientConfig c = m_stack->config();
        c.faceDbHost = QStringLiteral("127.0.0.1");
        if (service) {
            c.faceServiceUrl = QStringLiteral("https://127.0.0.1:%1").arg(service->httpsPort());
            c.faceServiceCaFile = QString::fromStdString(service->certPath());
        }
        return c;
    }
    // A member code other than kMidA gets member B's passwords.
    std::unique_ptr<app::TfrmMain> login(const remote::ClientConfig& c, const char* mid = kMidA) {
        const bool a = std::string(mid) == kMidA;
        return clienttest::loginMain(c, m_msg, {mid, a ? kPwA : kPwB, "ADMIN", a ? kAdmA : kAdmB},
                                     {.size = QSize(1280, 800)});
    }
    TfrmNMILaborFMgr* open(app::TfrmMain& main) {
        return clienttest::openScreen<TfrmNMILaborFMgr>(main, "TfrmNMILaborFMgr");
    }
    // The worker's period of March 2026, queried.
    void queryMarch(TfrmNMILaborFMgr* s) {
        s->dtpFrom()->setDate(QDate(2026, 3, 1));
        s->load();
    }
    // A table of "plrfin" selects the in-read columns and any other table the out-read columns.
    // The photo is bound as a bytes parameter.
    void addRead(const char* table, const char* card, const char* site, const char* date,
                 const char* time, const std::string& pic, const char* ip, const char* bigo) {
        const bool in = std::string(table) == "plrfin";
        term(std::string("insert into ") + table +
                 (in ? " (member_mid, plirfcode, pliscode, plinal, plintime, plinpic, ip, plbigo)"
                     : " (member_mid, plorfcode, ploscode, plonal, plouttime, ploutpic, ip, "
                       "plbigo)") +
                 " values ($1, $2, $3, $4, $5, $6, $7, $8)",
             {kMidA, card, site, date, time, db::Param::bytes(pic), ip, bigo});
    }
    // Rows 0 and 2 of the reads list are the 03-02 in-read and the 03-03 read at "000003_A". The
    // 18:00 out-read in row 1 is skipped.
    void enrolAll(TfrmNMILaborFMgr* s) {
        for (int row : {0, 2}) s->enrolRead(row);
    }

private slots:
    // m_face starts once here and is shared by every test that passes m_face.get(). reset() builds
    // its own service for each row.
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kMidA, kPwA, kAdmA, "얼굴인식건설"});
        m_stack->provisionMember({kMidB, kPwB, kAdmB, "다른회사건설"});
        m_face = std::make_unique<devtest::DevServices>();
    }
    void cleanupTestCase() {
        m_face.reset();
        stopScreenTests();
    }
    // Face rows are deleted for both members, because otherMemberReachesNothing checks counts
    // under member A while logged in as B.
    void init() {
        for (const char* t : {"laborphoto", "labor", "site"})
            sql(std::string("delete from ") + t + " where member_mid = $1", {kMidA});
        for (const char* t : {"plrfin", "plrfout"})
            term(std::string("delete from ") + t + " where member_mid = $1", {kMidA});
        face("delete from minigface where member_mid in ($1, $2)", {kMidA, kMidB});
        // The worker site has syschk '2' and the other site '1'. orderSearchAndCheckBoxes relies
        // on a worker at '000001' dropping out of the check-box lists.
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000003', '얼굴인식현장', '0', '2'), ($1, '000001', '카드현장', '0', '1')",
            {kMidA});
        // Both workers are at site 000003. Only the first holds kCard, and the second holds
        // 'C0000002'.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, rfcode) values "
            "($1, '00', $2, '김얼굴', '000003', $3), ($1, '00', $4, '이다른', '000003', "
            "'C0000002')",
            {kMidA, kJuno, kCard, kOtherJuno});
        // His card read (twice: a terminal sent it again), a tablet read by his
        // card ("M"), one by his number ("J") at the site's "_A" terminal, and
        // in the same second another worker's tablet read; a read whose photo
        // does not decode; a read after the period.
        for (int i = 0; i < 2; ++i) {
            // The same card read is inserted twice. The reads list below shows it once.
            addRead("plrfin", kCard, "000003", "20260302", "2026-03-02 08:00:00", kCardPic,
                    "10.20.1.31/1/", "");
        }
        addRead("plrfout", "ZZZZZZZZ", "000003", "20260302", "2026-03-02 18:00:00", kMPic,
                "10.20.1.32/0/", "TAB01/TABLETF/Y/800101/98/C0000001/M");
        // The site is written with its "_A" suffix. The reads list keeps that suffix, but the
        // enrolled face row stores "000003".
        addRead("plrfin", "ZZZZZZZZ", "000003_A", "20260303", "2026-03-03 08:00:00", kJPic,
                "10.20.1.33/0/", "TAB01/TABLETF/N/800101/62/8001011234567/J");
        // Another worker's read in the same second, identified by card C0000002. It must not be
        // taken as his.
        addRead("plrfin", "ZZZZZZZZ", "000003", "20260303", "2026-03-03 08:00:00", kOtherPic,
                "10.20.1.33/0/", "TAB01/TABLETF/Y/810202/97/C0000002/M");
        addRead("plrfin", "ZZZZZZZZ", "000003", "20260303", "2026-03-03 09:00:00", kOtherPic,
                "10.20.1.33/0/", "TAB01/TABLETF/Y/810202/97//M");
        // This photo's bytes do not decode as an image, and the read is left out of the list.
        addRead("plrfin", kCard, "000003", "20260304", "2026-03-04 08:00:00", "not a picture",
                "10.20.1.31/0/", "");
        addRead("plrfin", kCard, "000003", "20260401", "2026-04-01 08:00:00", kCardPic,
                "10.20.1.31/0/", "");
        // Drops any message raised while seeding, so each test starts with an empty m_msg.
        m_msg.clear();
    }

    // The end stays 30 days after the start, whichever end moves.
    void periodEnds_data() {
        QTest::addColumn<bool>("moveStart");
        QTest::addColumn<QDate>("moved");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("start on the 1st") << true << QDate(2026, 3, 1) << "2026.03.01"
                                          << "2026.03.31";
        QTest::newRow("after a 30-day month") << true << QDate(2026, 4, 1) << "2026.04.01"
                                              << "2026.05.01";
        QTest::newRow("end moved") << false << QDate(2026, 3, 31) << "2026.03.01"
                                   << "2026.03.31";
    }
    void periodEnds() {
        QFETCH(bool, moveStart);
        QFETCH(QDate, moved);
        QFETCH(QString, start);
        QFETCH(QString, end);
        auto main = login(config(m_face.get()));
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        (moveStart ? s->dtpFrom() : s->dtpTo())->setDate(moved);
        QCOMPARE(s->dtpFrom()->text(), start);
        QCOMPARE(s->dtpTo()->text(), end);
    }

    // Exactly his three reads with a picture, in card, date, time order; the
    // worker's number masked; enrolling twice; removing; his registered photo.
    void readsEnrolRemoveAndRegisteredPhoto() {
        auto main = login(config(m_face.get()));
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        QCOMPARE(s->workers().asString("lname"), QStringLiteral("김얼굴"));
        // Column 1 of the first grid row shows the worker number masked after its seventh
        // character.
        QCOMPARE(s->grid()->model()->index(0, 1).data().toString(),
                 QStringLiteral("800101-1******"));
        queryMarch(s);
        // Exactly three reads remain. The duplicate is collapsed, and the undecodable, April and
        // other-worker reads are dropped. Each caption is site/time/I or O/date.
        QCOMPARE(captions(s->lstReads()),
                 (QStringList{"000003/2026.03.02 08:00:00/I/2026.03.02",
                              "000003/2026.03.02 18:00:00/O/2026.03.02",
                              "000003_A/2026.03.03 08:00:00/I/2026.03.03"}));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("0 EA"));

        // With nothing enrolled, saving a registered photo only reports kMsgNoRefs.
        s->saveRegisteredPhoto();
        QCOMPARE(m_msg.last(), daily::kMsgNoRefs);

        enrolAll(s);
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 EA"));
        m_msg.clear();
        // Enrolling an already enrolled read asks and reports success. The count stays at 2 and no
        // third face row appears.
        s->enrolRead(0);
        QCOMPARE(m_msg.texts, (QStringList{daily::kAskEnrol, daily::kMsgEnrolled}));
        QCOMPARE(m_msg.captions.first(), QStringLiteral("사진 등록"));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 EA"));
        QCOMPARE(faceValue("select count(*) from minigface where member_mid = $1", {kMidA}),
                 QStringLiteral("2"));
        // The card read came through terminal "/1/"; the tablet read is his
        // own, not the other worker's of the same second.
        const db::Result rows = face(
            "select lffcode, lfdumy, lfscode, lfjuno, lfpic from minigface where member_mid = $1 "
            "order by lfwtime",
            {kMidA});
        QCOMPARE(rows.rows(), 2);
        QCOMPARE(rows.text(0, 1), std::string("M"));
        QCOMPARE(rows.text(1, 1), std::string(""));
        // The tablet read keeps its own card field, drops the "_A" suffix from its site, takes his
        // worker number and stores the J read's photo.
        QCOMPARE(rows.text(1, 0), std::string("ZZZZZZZZ"));
        QCOMPARE(rows.text(1, 2), std::string("000003"));
        QCOMPARE(rows.text(1, 3), std::string(kJuno));
        QVERIFY(rows.bytes(1, 4) == kJPic);

        // The database refuses a second row of one read, whoever writes it.
        bool refused = false;
        // Copies the key columns of an existing row. Only a unique violation, sqlstate 23505,
        // counts as refused. Any other DbError leaves refused false, and other exception types
        // escape the test.
        try {
            face(
                "insert into minigface (member_mid, lfjuno, lfscode, lffcode, lfnal, lfgubun, "
                "lfwtime) select member_mid, lfjuno, lfscode, lffcode, lfnal, lfgubun, lfwtime "
                "from minigface where member_mid = $1 limit 1",
                {kMidA});
        } catch (const db::DbError& e) {
            refused = e.sqlstate() == "23505";
        }
        QVERIFY(refused);

        m_msg.clear();
        // With no selection and no current item, the save asks for a reference to be picked.
        s->lstRefs()->clearSelection();
        s->lstRefs()->setCurrentItem(nullptr);
        s->saveRegisteredPhoto();
        QCOMPARE(m_msg.last(), daily::kMsgPickRef);
        // No registered photo yet: one is made; then it is replaced.
        for (int row : {1, 0}) {
            s->lstRefs()->setCurrentRow(row);
            s->saveRegisteredPhoto();
            QCOMPARE(m_msg.last(), daily::kMsgPhotoSaved);
            const db::Result photo =
                sql("select lpphoto from laborphoto where member_mid = $1 and lpcomcode = '00' "
                    "and lpjuno = $2",
                    {kMidA, kJuno});
            QCOMPARE(photo.rows(), 1);
            QVERIFY(photo.bytes(0, 0) == (row == 1 ? kJPic : kCardPic));
        }
        QVERIFY(!s->imgPhoto()->pixmap().isNull());
        // Saving the photo leaves the reads list at its three entries.
        QCOMPARE(s->lstReads()->count(), 3);
        shot(main.get(), QStringLiteral("nmi_labor_fmgr"));

        // Removing reference 0 takes out the card read. The one left is the tablet read with card
        // field ZZZZZZZZ.
        s->removeReference(0);
        QCOMPARE(m_msg.captions.last(), QStringLiteral("사진 삭제"));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("1 EA"));
        QCOMPARE(faceValue("select lffcode from minigface where member_mid = $1", {kMidA}),
                 QStringLiteral("ZZZZZZZZ"));
    }

    // The order box orders the grid and its columns; the search finds the
    // nearest row; the check boxes list face-site workers, closed ones alone
    // with "마감 근로자".
    void orderSearchAndCheckBoxes() {
        // Adds a closed worker (laboruse '1') at the worker site and a worker at the other site,
        // for four workers in all.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, laboruse) values "
            "($1, '00', '700101-1234565', '박마감', '000003', '1'), "
            "($1, '00', '750101-1234561', '최카드', '000001', '')",
            {kMidA});
        auto main = login(config(m_face.get()));
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        QCOMPARE(s->workers().recordCount(), 4);
        QCOMPARE(s->cmbOrder()->count(), 4);
        // Order 1 puts the worker-number column first. The search then goes by number, and "80"
        // finds the worker whose number starts with 80.
        s->applyOrder(1);
        QCOMPARE(s->grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("주민등록번호"));
        s->edtSearch()->setText("80");
        s->searchNearest();
        QCOMPARE(s->workers().asString("lname"), QStringLiteral("김얼굴"));

        auto names = [s] {
            QStringList out;
            for (int r = 0; r < s->workers().recordCount(); ++r)
                out << s->grid()->model()->index(r, 0).data().toString();
            return out;
        };
        // Checked, the box lists only the closed worker and switches the order box to name order.
        // Unchecked, it lists the two open workers at the worker site.
        s->chkClose()->click();
        QCOMPARE(names(), QStringList{"박마감"});
        QCOMPARE(s->cmbOrder()->currentText(), QStringLiteral("근로자 이름순"));
        s->chkClose()->click();
        QCOMPARE(names(), (QStringList{"김얼굴", "이다른"}));
    }

    // Without the face database's host the query says so and reads nothing.
    void noFaceDatabaseHost() {
        remote::ClientConfig c = config(m_face.get());
        // Clearing only the host leaves the face service settings as they are. The query must then
        // raise exactly one message and fill neither list.
        c.faceDbHost.clear();
        auto main = login(c);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        queryMarch(s);
        QCOMPARE(m_msg.texts, QStringList{daily::kMsgFaceDbDown});
        QCOMPARE(s->lstReads()->count(), 0);
        QCOMPARE(s->lstRefs()->count(), 0);
    }

    // The reset through the stand-in: what it records, and every answer.
    void reset_data() {
        QTest::addColumn<QStringList>("args");
        // Trouble 1 destroys the service after its port is in the config. Trouble 2 trusts a
        // different certificate.
        QTest::addColumn<int>("trouble");  // 0 none, 1 stopped service, 2 untrusted certificate
        // The whole message, or a word of a failed connection's error text.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("done");
        // For answers that are not successes, the expected message is the answer text, two
        // carriage returns, then the fixed message. A quoted answer padded with spaces still
        // counts as success, and so does "No search file".
        QTest::newRow("OK") << QStringList{} << 0 << daily::kMsgResetDone << true;
        QTest::newRow("quoted success") << QStringList{"--face-answer", "\" REQ_QUERY_SUCCESS \""}
                                        << 0 << daily::kMsgResetDone << true;
        QTest::newRow("no search file")
            << QStringList{"--face-answer", "No search file"} << 0 << daily::kMsgResetDone << true;
        QTest::newRow("busy") << QStringList{"--face-answer", "QUERY_NO_AFFECTED"} << 0
                              << "QUERY_NO_AFFECTED\r\r" + daily::kMsgResetBusy << false;
        QTest::newRow("refused") << QStringList{"--face-answer", "ERROR 처리 불가"} << 0
                                 << "ERROR 처리 불가\r\r" + daily::kMsgResetRefused << false;
        QTest::newRow("error status") << QStringList{"--face-status", "500"} << 0
                                      << "HTTP 500 OK\r\r" + daily::kMsgResetFailed << false;
        // For failed connections only one word of the error text is checked, along with the
        // kMsgResetFailed ending.
        QTest::newRow("stopped service") << QStringList{} << 1 << "refused" << false;
        QTest::newRow("untrusted certificate") << QStringList{} << 2 << "SSL" << false;
    }
    void reset() {
        QFETCH(QStringList, args);
        QFETCH(int, trouble);
        QFETCH(QString, message);
        QFETCH(bool, done);
        std::vector<std::string> extra;
        for (const QString& a : args) extra.push_back(a.toStdString());
        // Each row gets its own service, so the reset log holds only this row's request.
        auto service = std::make_unique<devtest::DevServices>(extra);
        remote::ClientConfig c = config(service.get());
        // Also holds the self-signed certificate of trouble 2, made in a separate directory.
        QTemporaryDir other;
        // The config already holds the port, so the connection finds nothing listening.
        if (trouble == 1) service.reset();
        if (trouble == 2) {
            const std::string cert = (other.path() + "/cert.pem").toStdString();
            // The client now trusts a freshly made certificate that the service did not present,
            // so TLS verification fails.
            devservices::ensureSelfSignedCert(cert, (other.path() + "/key.pem").toStdString());
            c.faceServiceCaFile = QString::fromStdString(cert);
        }
        // Two flagged rows with an old registration date: one for the worker being reset and one
        // for the other worker.
        face(
            "insert into minigface (member_mid, lfjuno, lfscode, lffcode, lfnal, lfgubun, lfwtime, "
            "lfregdate, lfflag) values ($1, $2, '000003', $3, '20260302', 'I', "
            "'2026-03-02 08:00:00', '2000-01-01', 'Y'), ($1, $4, '000003', 'C0000002', "
            "'20260302', 'I', '2026-03-02 08:00:00', '2000-01-01', 'Y')",
            {kMidA, kJuno, kCard, kOtherJuno});

        auto main = login(c);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        s->resetFaceData();
        QCOMPARE(m_msg.captions.first(), QStringLiteral("자료초기화"));
        // Two message texts are expected: one before the reset and the result.
        QCOMPARE(m_msg.texts.size(), 2);
        if (trouble != 0) {
            QVERIFY2(m_msg.last().endsWith("\r\r" + daily::kMsgResetFailed),
                     qPrintable(m_msg.last()));
            QVERIFY2(m_msg.last().contains(message), qPrintable(m_msg.last()));
        } else {
            QCOMPARE(m_msg.last(), message);
        }
        // coalesce tells an empty flag from a null one. A done reset leaves '' and a registration
        // date later than 2001. kJuno sorts first ("800…" before "810…"), so row 0 is the reset
        // worker.
        const db::Result rows = face(
            "select lfjuno, coalesce(lfflag, 'null'), lfregdate > '2001-01-01' from minigface "
            "where member_mid = $1 order by lfjuno",
            {kMidA});
        QCOMPARE(rows.rows(), 2);
        QCOMPARE(rows.text(0, 1), std::string(done ? "" : "Y"));
        QCOMPARE(rows.text(0, 2), std::string(done ? "t" : "f"));
        // The other worker's row keeps its flag whatever the outcome.
        QCOMPARE(rows.text(1, 1), std::string("Y"));  // another worker's rows stay

        // A destroyed service has nothing to read, and the log is checked only when trouble is 0,
        // so success and refusing answers alike must have recorded exactly one request.
        if (service && trouble == 0) {
            std::ifstream in(service->data() / "face" / "resets.jsonl");
            std::vector<nlohmann::json> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(nlohmann::json::parse(line));
            QCOMPARE(int(lines.size()), 1);
            QCOMPARE(lines[0].at("mid").get<std::string>(), std::string(kMidA));
            QCOMPARE(lines[0].at("scode").get<std::string>(), std::string("000003"));
            QCOMPARE(lines[0].at("jno").get<std::string>(), std::string(kJuno));
            QCOMPARE(lines[0].at("deleteAll").get<std::string>(), std::string("YES"));
        }
    }

    // The form body keeps its order and encodes what it carries.
    void resetBody() {
        // '&' in the member code becomes %26, while '_' and '-' pass unchanged. The fields always
        // come in the order mid, scode, jno, deleteAll.
        daily::FaceResetRequest r;
        r.mid = "M&1";
        r.scode = "000003_A";
        r.jno = "800101-1234567";
        QCOMPARE(daily::faceResetBody(r),
                 QByteArray("mid=M%261&scode=000003_A&jno=800101-1234567&deleteAll=YES"));
    }

    // Member B names member A's site and worker and still reaches none of
    // A's reference photos.
    void otherMemberReachesNothing() {
        // Member A enrols two reads and logs out. Both rows are then flagged 'Y', so any change B
        // makes would show in the final counts.
        auto mainA = login(config(m_face.get()));
        QVERIFY(mainA);
        auto* s = open(*mainA);
        QVERIFY(s);
        queryMarch(s);
        enrolAll(s);
        QCOMPARE(s->lblCount()->text(), QStringLiteral("2 EA"));
        mainA->close();
        mainA.reset();
        face("update minigface set lfflag = 'Y' where member_mid = $1", {kMidA});

        const remote::ClientConfig c = config(m_face.get());
        auto mainB = login(c, kMidB);
        QVERIFY(mainB);
        // The store is built from member B's servers and used directly, with no screen in between,
        // and is handed member A's codes.
        daily::FaceMgrStore store(mainB->servers().sckiTotal(), mainB->servers().sckiBase(), c);
        remote::DataSet refs;
        // Opening succeeds but finds none of A's rows.
        QVERIFY(store.openReferences(refs, kMidA, "000003", kJuno));
        QCOMPARE(refs.recordCount(), 0);
        const daily::FaceRead ref{"000003", kCard, "2026-03-02 08:00:00", "20260302", "I", ""};
        // Removing and saving report 0 affected rows. markReset returns nothing and is checked
        // through the flag count below.
        QCOMPARE(store.removeReference(kMidA, "000003", kJuno, ref), qint64(0));
        store.markReset(kMidA, "000003", kJuno);
        QCOMPARE(store.saveRegisteredPhoto(kMidA, "00", kJuno, "000003", ref), qint64(0));
        bool refused = false;
        // Any std::exception thrown by the enrol counts as refused.
        try {
            store.enrol(kMidA, "00", kJuno, "000003", ref);
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
        // Both of A's face rows keep 'Y', and no laborphoto row was written.
        QCOMPARE(faceValue("select count(*) from minigface where member_mid = $1 and lfflag = 'Y'",
                           {kMidA}),
                 QStringLiteral("2"));
        QCOMPARE(value("select count(*) from laborphoto where member_mid = $1", {kMidA}),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(NmiLaborFMgrTest)
#include "test_nmi_labor_fmgr.moc"
