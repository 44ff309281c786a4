// "일일 근무시간 관리" as a user works it: real widgets against the real
// servers, the member database and the terminal database behind its link.
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include "common/excel_export.h"
#include "common/file_names.h"
#include "common/globals.h"
#include "daily/nmib_write.h"
#include "day_scene.h"
#include "screen_kit.h"

using namespace pomini;
using daily::TfrmNMIBWrite;

namespace {

constexpr const char* kWrMid = "DWRT";
constexpr const char* kWrPw = "Dwrt-Mem1";
constexpr const char* kWrAdminPw = "Dwrt-Adm1";
const QString kA = QStringLiteral("800101-1000001");
const QString kB = QStringLiteral("800101-1000002");

QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class NmibWriteTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    std::unique_ptr<clienttest::DayScene> m_scene;
    std::unique_ptr<app::TfrmMain> m_main;
    TfrmNMIBWrite* m_screen = nullptr;

    // The screen on 2026-03-10 at site 000001, queried.
    void query() {
        m_screen->dtpDate()->setDate(QDate(2026, 3, 10));
        m_screen->load();
        QVERIFY(m_screen->picker()->sites().locate(QStringLiteral("scode"),
                                                   {QStringLiteral("000001")}));
        TfrmNMIBWrite::syncGrid(m_screen->picker()->grid());
        m_screen->queryDay();
        QVERIFY(m_screen->list().active());
        // The query took A's departure, which sent his other site back to
        // waiting; computed again, as that site's own query would.
        sql("update pliworkday set pliwdworkmin = 60, pliwdusercalc = 'ADMIN' where member_mid = "
            "$1 and pliwdscode = '000002'",
            {kWrMid});
    }
    // The shown row of a worker.
    QString shown(const QString& juno, const char* field) {
        if (!m_screen->list().locate(QStringLiteral("pliwdjuno"), {juno})) return QStringLiteral("-");
        return m_screen->list().asString(QString::fromLatin1(field));
    }
    // Opens the panel on the worker and fills both boxes ("" date: none).
    void correct(const QString& juno, int inDate, const QString& inClock, int outDate,
                 const QString& outClock) {
        QVERIFY(m_screen->list().locate(QStringLiteral("pliwdjuno"), {juno}));
        m_screen->openCorrection();
        QVERIFY(m_screen->pnlCorrection()->isVisible());
        m_screen->cbInDate()->setCurrentIndex(inDate);
        m_screen->edtInTime()->setText(inClock);
        m_screen->cbOutDate()->setCurrentIndex(outDate);
        m_screen->edtOutTime()->setText(outClock);
    }
    QString row(const char* column, const QString& juno, const char* scode = "000001") {
        return value(std::string("select ") + column +
                         "::text from pliworkday where member_mid = $1 and pliwdjuno = $2 and "
                         "pliwdscode = $3",
                     {kWrMid, juno.toStdString(), scode});
    }
    QString departureRow(const char* column, const QString& juno) {
        return value(std::string("select ") + column +
                         "::text from ploworkday where member_mid = $1 and plowdjuno = $2",
                     {kWrMid, juno.toStdString()});
    }

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kWrMid, kWrPw, kWrAdminPw, "근무시간시험건설"});
        m_scene = std::make_unique<clienttest::DayScene>(*m_stack, kWrMid);
        clienttest::LoginSteps steps;
        steps.size = QSize(1440, 860);
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kWrMid), QString::fromLatin1(kWrPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kWrAdminPw)},
                                       steps);
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        m_main.reset();
        stopScreenTests();
    }

    void init() {
        m_scene->clear();
        m_scene->site("000001", "마포/1공구");
        m_scene->site("000002", "서교현장");
        m_scene->worker("800101-1000001", "홍길동", "C0000001", "000001");
        m_scene->worker("800101-1000002", "김철수", "C0000002", "000001");
        // Worker B's subcontract is not the site's own: his arrival row carries it.
        sql("update labor set lsucode = '0000000001' where member_mid = $1 and ljuno = $2",
            {kWrMid, kB.toStdString()});
        for (const char* card : {"C0000001", "C0000002"}) {
            m_scene->read('I', "000001", card, "07:55");
            m_scene->read('O', "000001", card, "18:02");
        }
        // Worker A also worked at another site that day, already computed.
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdworkmin, pliwdregcalc, pliwdusercalc) values ($1, '00', "
            "'20260310', $2, '000002', '##########', 60, localtimestamp, 'ADMIN')",
            {kWrMid, kA.toStdString()});
        m_msg.clear();
        m_screen = clienttest::openScreen<TfrmNMIBWrite>(*m_main, QStringLiteral("TfrmNMIBWrite"));
        QVERIFY(m_screen);
    }
    void cleanup() {
        if (m_screen) m_screen->closeScreen();
        QTest::qWait(20);
        m_screen = nullptr;
    }

    // The panel needs a queried, non-empty list.
    void correctionNeedsRows() {
        m_screen->openCorrection();
        QCOMPARE(m_msg.last(), daily::kMsgChangeAfterQuery);
        m_screen->dtpDate()->setDate(QDate(2026, 3, 11));
        m_screen->queryDay();
        m_screen->openCorrection();
        QCOMPARE(m_msg.last(), daily::kMsgNothingToChange);
        QVERIFY(!m_screen->pnlCorrection()->isVisible());
    }

    // Terminal times give 7:00; a departure correction gives 5:00 at once and
    // leaves the terminal time and the worker's other sites waiting; clearing
    // both corrections goes back to the terminal times.
    void correctionsRecomputeAtOnce() {
        query();
        QCOMPARE(m_screen->list().recordCount(), 2);
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("7:00"));
        QCOMPARE(m_screen->statusLabel()->text(),
                 QStringLiteral("  정정시간이 있으면 정정시간을 반영하여 근무시간을 계산합니다."));

        correct(kA, -1, QString(), 0, QStringLiteral("17:00"));
        QVERIFY(!m_screen->topBar()->isEnabled());
        shot(m_screen, QStringLiteral("nmib_write_correction"));
        m_screen->save();
        QCOMPARE(m_msg.last(), daily::kMsgSaved);
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("5:00"));
        QCOMPARE(shown(kA, "plowdouttime"), QStringLiteral("2026-03-10 18:02:00"));
        QCOMPARE(shown(kA, "plowdouttimedir"), QStringLiteral("2026-03-10 17:00:00"));
        QVERIFY(m_screen->pnlCorrection()->isVisible());
        QCOMPARE(m_screen->edtOutTime()->text(), QStringLiteral("17:00"));
        QCOMPARE(row("pliwdusercalc", kA, "000002"), QString());
        QCOMPARE(row("pliwdworkmin", kA, "000002"), QStringLiteral("0"));

        m_screen->btnClearIn()->click();
        m_screen->btnClearOut()->click();
        m_screen->save();
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("7:00"));
        QCOMPARE(departureRow("plowdouttimedir", kA), QString());

        // A departure-only correction keeps the terminal arrival ...
        correct(kA, -1, QString(), 0, QStringLiteral("18:00"));
        m_screen->save();
        QCOMPARE(row("pliwdintime", kA), QStringLiteral("2026-03-10 07:55:00"));
        QCOMPARE(row("pliwdintimedir", kA), QString());
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("7:00"));
        // ... and makes the arrival row again when it went meanwhile.
        sql("delete from pliworkday where member_mid = $1 and pliwdjuno = $2 and pliwdscode = "
            "'000001'",
            {kWrMid, kA.toStdString()});
        m_screen->edtOutTime()->setText(QStringLiteral("17:00"));
        m_screen->save();
        QCOMPARE(row("pliwdsucode", kA), QStringLiteral("##########"));
        QCOMPARE(row("coalesce(pliwdintime::text, 'null')", kA), QStringLiteral("null"));
        QCOMPARE(row("pliwdworkmin", kA), QStringLiteral("0"));
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("0:00"));
    }

    // Clock texts that are no time are refused in both boxes, and so is a date
    // without a time or a time without a date; nothing is written.
    void badTimesWriteNothing() {
        query();
        const struct {
            int inDate;
            const char* inClock;
            int outDate;
            const char* outClock;
            QString message;
        } cases[] = {
            {1, "00:00", -1, "", daily::kMsgNoSuchTime},
            {1, "24:00", -1, "", daily::kMsgNoSuchTime},
            {1, "25:00", -1, "", daily::kMsgNoSuchTime},
            {1, "12:60", -1, "", daily::kMsgNoSuchTime},
            {-1, "", 0, "24:30", daily::kMsgNoSuchTime},
            {-1, "", 1, "31:15", daily::kMsgNoSuchTime},
            {-1, "", 0, "18:75", daily::kMsgNoSuchTime},
            {1, "", -1, "", daily::kMsgDateAndTime},
            {-1, "08:00", -1, "", daily::kMsgDateAndTime},
            {-1, "", 0, "", daily::kMsgDateAndTime},
            {-1, "", -1, "18:00", daily::kMsgDateAndTime},
        };
        for (const auto& c : cases) {
            correct(kA, c.inDate, QString::fromLatin1(c.inClock), c.outDate,
                    QString::fromLatin1(c.outClock));
            m_msg.clear();
            m_screen->save();
            QCOMPARE(m_msg.texts, QStringList{c.message});
        }
        QCOMPARE(row("coalesce(pliwdintimedir::text, 'null')", kA), QStringLiteral("null"));
        QCOMPARE(departureRow("coalesce(plowdouttimedir::text, 'null')", kA),
                 QStringLiteral("null"));
        QCOMPARE(row("pliwdusercalc", kA, "000002"), QStringLiteral("ADMIN"));

        // Leaving the arrival box with midnight is refused at once.
        m_msg.clear();
        m_screen->edtInTime()->setText(QStringLiteral("00:00"));
        emit m_screen->edtInTime()->editingFinished();
        QCOMPARE(m_msg.texts, QStringList{daily::kMsgNoSuchTime});
        // A departure "24:00" is midnight of the next day.
        correct(kA, -1, QString(), 0, QStringLiteral("24:00"));
        m_screen->save();
        QCOMPARE(departureRow("plowdouttimedir", kA), QStringLiteral("2026-03-11 00:00:00"));
        QCOMPARE(shown(kA, "workmin"), QStringLiteral("7:00"));
    }

    // A row of another subcontract takes the arrival correction (it is
    // updated by its key) and its minutes follow it.
    void otherSubcontractKeepsCorrection() {
        query();
        QCOMPARE(row("pliwdsucode", kB), QStringLiteral("0000000001"));
        correct(kB, 1, QStringLiteral("08:30"), -1, QString());
        m_screen->save();
        QCOMPARE(m_msg.last(), daily::kMsgSaved);
        QCOMPARE(row("pliwdintimedir", kB), QStringLiteral("2026-03-10 08:30:00"));
        QCOMPARE(row("pliwdsucode", kB), QStringLiteral("0000000001"));
        QCOMPARE(shown(kB, "pliwdintimedir"), QStringLiteral("2026-03-10 08:30:00"));
        QCOMPARE(shown(kB, "workmin"), QStringLiteral("4:00"));
        // The day before is offered for a night shift's arrival.
        correct(kB, 0, QStringLiteral("22:00"), -1, QString());
        m_screen->save();
        QCOMPARE(row("pliwdintimedir", kB), QStringLiteral("2026-03-09 22:00:00"));
        QCOMPARE(m_screen->cbInDate()->currentText(), QStringLiteral("2026-03-09"));
    }

    // "엑셀저장" writes the grid into the working folder under a name the
    // site's "/" cannot lead out of.
    void exportStaysInWorkingFolder() {
        m_screen->exportExcel();
        QCOMPARE(m_msg.last(), daily::kMsgNothingToExport);
        query();
        m_msg.clear();
        m_screen->exportExcel();
        const QString file = ui::fsExcelPath(QStringLiteral("일일근무시간_20260310_마포/1공구"));
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("일일근무시간_20260310_마포_1공구.xlsx"));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(ui::fsWorkFolder()).absoluteFilePath());
        QVERIFY2(m_msg.texts.value(0).startsWith(
                     QStringLiteral("일일근무시간을 EXCEL 로 저장하시겠습니까?")),
                 qPrintable(m_msg.texts.join('|')));
        QCOMPARE(m_msg.last(), QStringLiteral(" 저장작업이 완료되었습니다. "));
        const QString strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const QString& s : {QStringLiteral("근무시간"), QStringLiteral("홍길동"),
                                 QStringLiteral("800101-1******"), QStringLiteral("7:00")}) {
            QVERIFY2(strings.contains(s), qPrintable(s));
        }
        shot(m_screen, QStringLiteral("nmib_write"));
    }
};

QTEST_MAIN(NmibWriteTest)
#include "test_nmib_write.moc"
