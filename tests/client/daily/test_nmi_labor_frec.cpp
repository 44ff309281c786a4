// "근로자 얼굴인식율 낮은 자료" as a user works it: real widgets against the
// real servers, the member database and the terminal database behind its link.
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include "common/globals.h"
#include "daily/nmi_labor_frec.h"
#include "screen_kit.h"

using namespace pomini;
using daily::TfrmNMILaborFRec;

namespace {

// Member code and passwords of the one member provisioned here.
constexpr const char* kFrMid = "FREC";
constexpr const char* kFrPw = "Frec-Mem1";
constexpr const char* kFrAdminPw = "Frec-Adm1";
// The screen's own card count, used to bound the photo check in simulatedTablets.
constexpr int kFRecCardsShown = daily::kFRecCards;

// Encodes a solid 120x160 image as JPEG bytes, so pixel (60, 80) lies at its centre.
std::string jpeg(QColor colour) {
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

}  // namespace

// Each test logs in, opens the screen and closes the main window at the end. init() restores the
// four sites and removes workers, users and reads.
class NmiLaborFRecTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // Logs in as ADMIN with the admin password unless another user is given, at 1440x900.
    std::unique_ptr<app::TfrmMain> login(
        const QString& user = QStringLiteral("ADMIN"),
        const QString& password = QString::fromLatin1(kFrAdminPw)) {
        clienttest::LoginSteps steps;
        steps.size = QSize(1440, 900);
        return clienttest::loginMain(
            m_stack->config(), m_msg,
            {QString::fromLatin1(kFrMid), QString::fromLatin1(kFrPw), user, password}, steps);
    }
    TfrmNMILaborFRec* open(app::TfrmMain& main) {
        return clienttest::openScreen<TfrmNMILaborFRec>(main, QStringLiteral("TfrmNMILaborFRec"));
    }
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_term", text, params);
    }
    // Workers are created at site "000003_A". A photo, when given, is stored as the worker's
    // registered photo with lpmflag 'M'.
    void addWorker(const char* juno, const char* name, const char* card,
                   const std::string& photo = {}) {
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, rfcode, laboruse) values ($1, '00', $2, $3, '000003_A', '##########', "
            "'0001', '001', $4, '')",
            {kFrMid, juno, name, card});
        if (!photo.empty()) {
            sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto, lpmflag) values "
                "($1, '00', $2, $3, 'M')",
                {kFrMid, juno, db::Param::bytes(photo)});
        }
    }
    // A face-tablet read as the tablets write it: kind 'I' or 'O', "YYYYMMDD HH:MM".
    void read(char kind, const std::string& at, const std::string& bigo,
              const std::string& scode = "000003", const std::string& card = "ZZZZZZZZ") {
        const std::string date = at.substr(0, 8);
        const std::string time = at.substr(0, 4) + "-" + at.substr(4, 2) + "-" + at.substr(6, 2) +
                                 " " + at.substr(9) + ":00";
        term(kind == 'I'
                 ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                   "plintime, ip, plbigo) values ($1, $2, $3, $4, $5, $6, '10.20.1.31/1/', $7)"
                 : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, "
                   "plouttime, ip, plbigo) values ($1, $2, $3, $4, $5, $6, '10.20.1.31/1/', $7)",
             {kFrMid, date, card, scode, db::Param::bytes(jpeg(kind == 'I' ? Qt::red : Qt::blue)),
              time, bigo});
    }
    // The site row with the given code chosen in the grid.
    void chooseSite(TfrmNMILaborFRec* s, const QString& scode) {
        // Locates the site in the dataset, then syncs the grid to it.
        QVERIFY(s->sites().locate(QStringLiteral("scode"), {scode}));
        TfrmNMILaborFRec::syncGrid(s->grid());
    }
    // A hidden label gives "-". Visibility is judged against the card panel, so the card itself
    // need not be on screen.
    QStringList shownTexts(const daily::FRecCard& c) {
        QStringList out;
        for (QLabel* l :
             {c.kind, c.seekJuno, c.seekName, c.inputJuno, c.inputName, c.inputCard, c.same}) {
            out << (l->isVisibleTo(c.panel) ? l->text() : QStringLiteral("-"));
        }
        return out;
    }

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kFrMid, kFrPw, kFrAdminPw, "얼굴인식시험건설"});
    }
    void cleanupTestCase() { stopScreenTests(); }

    // Four sites: 000001 and 000003_A are face sites in progress, 000002 is a card site and 000004
    // is a closed face site (snuse '1').
    void init() {
        for (const char* t : {"labor", "laborphoto", "site"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kFrMid});
        }
        sql("delete from puser where member_mid = $1", {kFrMid});
        term("delete from plrfin where member_mid = $1", {kFrMid});
        term("delete from plrfout where member_mid = $1", {kFrMid});
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000001', '강남 얼굴현장', '0', '2'), ($1, '000002', '카드현장', '0', '1'), "
            "($1, '000003_A', '송도 오피스텔 A동', '0', '2'), ($1, '000004', '마감 얼굴현장', '1', "
            "'2')",
            {kFrMid});
        m_msg.clear();
    }

    // Either end of the period moves the other; it is three days long and
    // written "yyyy.mm.dd".
    void periodIsThreeDays() {
        auto main = login();
        QVERIFY(main);
        TfrmNMILaborFRec* s = open(*main);
        QVERIFY(s);
        // When opened, the end is three days after the start.
        QCOMPARE(s->dtpTo()->date(), s->dtpFrom()->date().addDays(3));
        // A non-leap February gives 02.27 to 03.02, and a leap year gives 02.28 to 03.02. Moving
        // the end to 2027.01.02 moves the start back across the year to 2026.12.30.
        const struct {
            bool start;
            QDate set;
            QString from, to;
        } cases[] = {
            {true, QDate(2026, 2, 27), QStringLiteral("2026.02.27"), QStringLiteral("2026.03.02")},
            {true, QDate(2024, 2, 28), QStringLiteral("2024.02.28"), QStringLiteral("2024.03.02")},
            {false, QDate(2026, 3, 31), QStringLiteral("2026.03.28"), QStringLiteral("2026.03.31")},
            {false, QDate(2027, 1, 2), QStringLiteral("2026.12.30"), QStringLiteral("2027.01.02")},
        };
        for (const auto& c : cases) {
            (c.start ? s->dtpFrom() : s->dtpTo())->setDate(c.set);
            QCOMPARE(s->dtpFrom()->text(), c.from);
            QCOMPARE(s->dtpTo()->text(), c.to);
        }
        // fromDate gives the last start as yyyyMMdd.
        QCOMPARE(s->fromDate(), QStringLiteral("20261230"));
        main->close();
    }

    // The face sites in progress; a site with a suffix is read under the code
    // before its "_"; one card per low-recognition read of the period with
    // what the tablet recognised and what was entered.
    void lowRecognitionCards() {
        const std::string photoA = jpeg(Qt::darkGreen);
        addWorker("800101-1234567", "김동일", "C0000001", photoA);
        addWorker("800202-1234567", "이동명", "C0000002");
        addWorker("800303-1234567", "이동명", "C0000003");
        // Recognised and entered (by card) the same worker.
        read('I', "20260228 07:30", "TAB01/TABLETF/N/8001011234567/55.5/C0000001/M");
        // A duplicate of the read above. The card count of 3 shows it is collapsed.
        read('I', "20260228 07:30", "TAB01/TABLETF/N/8001011234567/55.5/C0000001/M");  // twice
        // Recognised one 이동명, another 이동명 typed his number.
        read('O', "20260228 17:45", "TAB01/TABLETF/N/8002021234567/48.0/8003031234567/J");
        // Recognised a number of nobody.
        read('I', "20260302 07:40", "TAB01/TABLETF/N/9912311234567/40.1/8001011234567/J");
        // Not shown: well recognised, outside the period, another site, a card
        // terminal, and the suffixed code as written.
        read('I', "20260301 07:10", "TAB01/TABLETF/Y/8001011234567/91.0/C0000001/M");
        read('I', "20260303 07:10", "TAB01/TABLETF/N/8001011234567/51.0/C0000001/M");
        read('I', "20260301 07:10", "TAB01/TABLETF/N/8001011234567/51.0/C0000001/M", "000001");
        read('I', "20260301 07:20", "TAB01/TABLETF/N/8001011234567/51.0/C0000001/M", "000003",
             "C0000001");
        read('I', "20260301 07:30", "TAB01/TABLETF/N/8001011234567/51.0/C0000001/M", "000003_A");

        auto main = login();
        QVERIFY(main);
        TfrmNMILaborFRec* s = open(*main);
        QVERIFY(s);
        // Only the two face sites in progress are listed. The card site and the closed site are
        // left out.
        QCOMPARE(s->sites().recordCount(), 2);
        QCOMPARE(s->grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("현장명"));
        s->searchBox()->setText(QStringLiteral("송도"));
        QCOMPARE(s->sites().asString(QStringLiteral("scode")), QStringLiteral("000003_A"));
        s->dtpFrom()->setDate(QDate(2026, 2, 27));
        // The global is off, so worker numbers show masked. It is a global, so this test sets it
        // back to false before it ends.
        ui::globals().gbJunoView = false;
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnQuery")), Qt::LeftButton);
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        QCOMPARE(s->lblCount()->text(), QStringLiteral("카드갯수 : 3"));
        QCOMPARE(s->lblSite()->text(), QStringLiteral("송도 오피스텔 A동"));

        // Columns are kind, recognised number, recognised name, entered number, entered name,
        // entered card and same. Card 0 was entered by card, so it shows the card rather than a
        // number. Card 2's recognised number matches nobody, so its name is hidden.
        const QStringList expected[] = {
            {"출근", "800101-1******", "김동일", "-", "김동일", "C0000001", "같은 근로자"},
            {"퇴근", "800202-1******", "이동명", "800303-1******", "이동명", "-", "-"},
            {"출근", "991231-1******", "-", "800101-1******", "김동일", "-", "-"},
        };
        for (int i = 0; i < 3; ++i) QCOMPARE(shownTexts(s->card(i)), expected[i]);
        QVERIFY(!s->card(3).panel->isVisibleTo(s));
        // In-reads and out-reads get different colours on the kind label.
        QVERIFY(s->card(0).kind->styleSheet().contains(QStringLiteral("#d00000")));
        QVERIFY(s->card(1).kind->styleSheet().contains(QStringLiteral("#0030c0")));
        QCOMPARE(s->card(0).time->text(), QStringLiteral("2026.02.28 07:30:00"));
        QCOMPARE(s->card(0).rate->text(), QStringLiteral("인식율 55.5"));

        // Photos: the read's and the recognised worker's registered one, or a placeholder.
        QCOMPARE(s->card(0).registered.pixel(60, 80),
                 QImage::fromData(QByteArray::fromStdString(photoA)).pixel(60, 80));
        QVERIFY(!s->card(0).read.isNull());
        QVERIFY(s->card(1).registered.isNull());
        QCOMPARE(s->card(1).imgReg->toolTip(), QStringLiteral("직원관리 등록 사진"));
        QCOMPARE(s->card(0).imgReg->toolTip(), QStringLiteral("자동 인식된 근로자 등록 사진"));
        shot(s, QStringLiteral("nmi_labor_frec"));

        // A double click enlarges; a click closes.
        QTest::mouseDClick(s->card(0).imgRead, Qt::LeftButton);
        QVERIFY(s->zoomPanel()->isVisible());
        shot(s, QStringLiteral("nmi_labor_frec_zoom"));
        QTest::mouseClick(s->zoomImage(), Qt::LeftButton);
        QVERIFY(!s->zoomPanel()->isVisible());

        // With the right to see numbers they show whole.
        ui::globals().gbJunoView = true;
        // The global is read on load, so a reload is needed before whole numbers show.
        s->load();
        QCOMPARE(s->card(0).seekJuno->text(), QStringLiteral("800101-1234567"));

        // Another site clears the list and the name.
        chooseSite(s, QStringLiteral("000001"));
        QCOMPARE(s->lblSite()->text(), QString());
        QCOMPARE(s->lblCount()->text(), QStringLiteral("카드갯수 : 0"));
        QVERIFY(!s->card(0).panel->isVisibleTo(s));
        ui::globals().gbJunoView = false;
        main->close();
    }

    // The wheel moves through the reads one card at a time; photos are read
    // for the cards that show.
    void wheelMovesThroughCards() {
        addWorker("800101-1234567", "김동일", "C0000001");
        // Eight reads at 07:10 to 07:17 with rates 50.0 to 57.0.
        for (int i = 0; i < 8; ++i) {
            read('I', "20260301 07:" + std::to_string(10 + i),
                 "TAB01/TABLETF/N/8001011234567/5" + std::to_string(i) + ".0/C0000001/M");
        }
        auto main = login();
        QVERIFY(main);
        TfrmNMILaborFRec* s = open(*main);
        QVERIFY(s);
        chooseSite(s, QStringLiteral("000003_A"));
        s->dtpFrom()->setDate(QDate(2026, 2, 28));
        s->load();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("카드갯수 : 8"));
        QCOMPARE(s->card(0).rate->text(), QStringLiteral("인식율 50.0"));
        QPoint at = s->card(0).panel->rect().center();
        // Each call sends one notch at the first card's centre. Negative dy moves one card down.
        auto wheel = [&](int dy) {
            QWheelEvent e(at, s->card(0).panel->mapToGlobal(at), QPoint(), QPoint(0, dy),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(s->card(0).panel, &e);
        };
        wheel(-120);
        QCOMPARE(s->top(), 1);
        QCOMPARE(s->card(0).rate->text(), QStringLiteral("인식율 51.0"));
        // After one notch, card 5 shows the seventh read (56.0), so six cards show. Eight reads
        // therefore cap top at 8 − 6 = 2 however many more notches follow.
        QCOMPARE(s->card(5).rate->text(), QStringLiteral("인식율 56.0"));
        QVERIFY(!s->card(5).read.isNull());
        for (int i = 0; i < 5; ++i) wheel(-120);
        QCOMPARE(s->top(), 2);  // the last six stay on the cards
        QCOMPARE(s->card(5).rate->text(), QStringLiteral("인식율 57.0"));
        wheel(120);
        QCOMPARE(s->top(), 1);
        main->close();
    }

    // The terminal simulator's face-tablet reads at site "000003": every
    // low-recognition read it wrote is a card, with its own photos.
    void simulatedTablets() {
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000003', '인천 송도 오피스텔 신축공사', '0', '2')",
            {kFrMid});
        const char* names[] = {"김민수", "이영호", "박정훈", "최성민", "정우진", "강동원",
                               "조현우", "윤재석", "장민호", "임태식", "한승우", "오세훈"};
        // Twelve workers with distinct numbers. For example, i=3 gives "830101-1100021". Every
        // third worker (i % 3 == 0) has no card, and the others get "F" plus the index padded to 7
        // digits, so i=4 gives "F0000004".
        for (int i = 0; i < 12; ++i) {
            const QString juno = QStringLiteral("8%1%2-1%3")
                                     .arg(i % 10)
                                     .arg(QStringLiteral("0101"))
                                     .arg(100000 + i * 7, 6, 10, QLatin1Char('0'));
            sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
                "locode, rfcode, laboruse) values ($1, '00', $2, $3, '000003', '##########', "
                "'0001', '001', $4, '')",
                {kFrMid, juno.toStdString(), names[i],
                 i % 3 == 0 ? std::string()
                            : QStringLiteral("F%1").arg(i, 7, 10, QLatin1Char('0')).toStdString()});
        }
        // A fixed seed over 03.02 to 03.05. The tool's own count of low-recognition reads becomes
        // the expected card count.
        const clienttest::ToolRun run = clienttest::runAdminTool(
            QStringLiteral(POMINI_TOOL_PATH),
            {QStringLiteral("terminal"), QStringLiteral("simulate"), QStringLiteral("--member"),
             QString::fromLatin1(kFrMid), QStringLiteral("--site"), QStringLiteral("000003"),
             QStringLiteral("--from"), QStringLiteral("20260302"), QStringLiteral("--to"),
             QStringLiteral("20260305"), QStringLiteral("--seed"), QStringLiteral("7")});
        QCOMPARE(run.code, 0);
        const QString& said = run.output;
        const QRegularExpressionMatch low =
            QRegularExpression(QStringLiteral("(\\d+) low-recognition")).match(said);
        QVERIFY2(low.hasMatch(), qPrintable(said));
        // Each worker's registered photo: his first well recognised read.
        for (int i = 0; i < 12; i += 2) {
            const db::Result r = sql("select ljuno from labor where member_mid = $1 and lname = $2",
                                     {kFrMid, names[i]});
            const std::string juno = r.text(0, 0);
            // "830101-1100021" becomes "8301011100021", the form the tablet field holds.
            std::string bare = juno;
            bare.erase(bare.find('-'), 1);
            const db::Result pic = term(
                "select plinpic from plrfin where member_mid = $1 and split_part(plbigo, '/', 3) = "
                "'Y' and split_part(plbigo, '/', 4) = $2 order by plintime limit 1",
                {kFrMid, bare});
            if (pic.rows() == 0) continue;
            sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto, lpmflag) values "
                "($1, '00', $2, $3, 'M')",
                {kFrMid, juno, db::Param::bytes(pic.bytes(0, 0))});
        }

        auto main = login();
        QVERIFY(main);
        TfrmNMILaborFRec* s = open(*main);
        QVERIFY(s);
        chooseSite(s, QStringLiteral("000003"));
        s->dtpFrom()->setDate(QDate(2026, 3, 2));
        s->load();
        QCOMPARE(s->lblCount()->text(), QStringLiteral("카드갯수 : ") + low.captured(1));
        QVERIFY(low.captured(1).toInt() > 0);
        // Only the cards that show, up to the screen's card count, must have their read photo
        // loaded.
        for (int i = 0; i < std::min(kFRecCardsShown, low.captured(1).toInt()); ++i) {
            QVERIFY(!s->card(i).read.isNull());
        }
        shot(s, QStringLiteral("nmi_labor_frec_simulated"));
        main->close();
    }

    // A site-bound user sees his own site alone.
    void siteBoundUser() {
        // The user is bound to site 000003_A through puscode, so only that site is listed.
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, pjuno, "
            "pustate) values ($1, 'FSITE', 'User-Pw1', '송도담당', '000003_A', '00', '0', '0', "
            "'1')",
            {kFrMid});
        auto main = login(QStringLiteral("FSITE"), QStringLiteral("User-Pw1"));
        QVERIFY(main);
        TfrmNMILaborFRec* s = open(*main);
        QVERIFY(s);
        QCOMPARE(s->sites().recordCount(), 1);
        QCOMPARE(s->sites().asString(QStringLiteral("scode")), QStringLiteral("000003_A"));
        main->close();
    }
};

QTEST_MAIN(NmiLaborFRecTest)
#include "test_nmi_labor_frec.moc"
