// "근로자 일용노무비명세서" against the real servers, over March 2026 of a
// member of its own: a worker with 20 days at one unit (200,000 a day) who
// also worked at a second site, two foreign workers; the statement with its
// derived columns, headcount and totals, the insurance amounts saved, day
// edits (delete, update, insert replacing the row of another site) saved
// in one transaction keyed by the site, the workbook read back, the run's
// start question and failure, and pictures of the screen.
#include <QDialog>
#include <QDir>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QtTest>
#include <chrono>
#include <thread>

#include "common/forms.h"
#include "common/globals.h"
#include "common/progress.h"
#include "common/year_month.h"
#include "db/connection.h"
#include "db/roles.h"
#include "fixtures/pg_env.h"
#include "screen_kit.h"
#include "wages/nmi_wmon_v2.h"
#include "wages/wmon_rules.h"
#include "workers/hlp_labor_app.h"

using namespace pomini;
using wages::TfrmNMIWMonV2;

namespace {

// Member id that every row below is written under; seed deletes everything under it first.
constexpr const char* kMid = "WMV2";
// Password the member is provisioned and logged in with.
constexpr const char* kPw = "Wmv2-Mem1";
// Password of the ADMIN user used to log in.
constexpr const char* kAdminPw = "Wmv2-Adm1";
constexpr const char* kSite = "000001";
constexpr const char* kSiteName = "명세서현장";
constexpr const char* kOther = "000002";
// The "/" in this name must not reach the workbook's file name; workbookReadBack expects "다른_현장"
// there.
constexpr const char* kOtherName = "다른/현장";
constexpr const char* kA = "801231-1234567";  // 20 days here, four at the other site
constexpr const char* kC = "850505-5123456";  // no foreigner flag, digit 5, disabled
constexpr const char* kD = "900909-6111111";  // foreigner flag, digit 6, stay "05D9"
constexpr const char* kRunSite = "000003";     // arrivals only: rows come from the run
// This worker's only rows are an arrival and a departure at kRunSite, so he has no workday row
// until a run.
constexpr const char* kE = "770707-1222222";

// March 2026 date text with a zero-padded day: march(5) → "20260305", march(25) → "20260325".
std::string march(int d) { return d < 10 ? "2026030" + std::to_string(d) : "202603" + std::to_string(d); }

// Reads one entry of the workbook by running the external unzip tool. It returns an empty string
// when the process fails to start, takes longer than 60 s or exits nonzero, so a missing entry
// shows up as failed contains checks.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// One main window, logged in once, serves every slot, and seed runs only in initTestCase. The
// slots therefore share database state and run in declaration order, so later slots inherit what
// earlier ones saved, such as kA's insurance amounts and his 210,000 rate.
class NmiWMonV2Test : public clienttest::ScreenTest {
    Q_OBJECT

    std::unique_ptr<app::TfrmMain> m_main;

    // A daily wage row as a run leaves it: 200,000 a unit, taxes of one unit.
    void addDay(const char* juno, int d, const char* scode, const char* units = "1") {
        // Only a whole unit carries tax (1,350 and 130); any other unit count gets 0, and the
        // amount is 200,000 × units. wdupdateid 'RUN' marks seeded rows, so later checks can tell
        // them apart from rows the screen saves as ADMIN.
        const bool one = std::string(units) == "1";
        sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, "
            "wdccode, wdocode, wdupr, wdwor1, wdwor11, wdkum, wdgab, wdju, wddt, wdupdateid) "
            "values ($1, '00', $2, $3, $4, '##########', '0001', '001', 200000, $5::numeric, "
            "$5::numeric, 200000 * $5::numeric, $6::numeric, $7::numeric, '1', 'RUN')",
            {kMid, march(d), juno, scode, units, one ? "1350" : "0", one ? "130" : "0"});
    }

    // Clears the member's rows in each table first, so a rerun on the same database starts from
    // these rows only.
    void seed() {
        for (const char* t : {"workday", "workmon", "labor", "laboroption", "laborisrnc", "site",
                              "customer", "occtype", "plday", "pliworkday", "ploworkday",
                              "wagerun", "plsitetime", "plsitetime2", "plsitetime3",
                              "pltimetitle"}) {
            sql("delete from " + std::string(t) + " where member_mid = $1", {kMid});
        }
        // subconst is keyed by site_member_mid, so it needs a delete of its own.
        sql("delete from subconst where site_member_mid = $1", {kMid});
        sql("insert into site (member_mid, scode, sname, snuse) values ($1, $2, $3, '0'), "
            "($1, $4, $5, '0')",
            {kMid, kSite, kSiteName, kOther, kOtherName});
        sql("insert into customer (member_mid, ccode, cname) values ($1, '0001', '대한외주')", {kMid});
        sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공')", {kMid});
        sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(current_date, 'YYYY') "
            "|| '01')",
            {kMid});
        // Amounts cut to 10 won; a meal allowance of 10,000 a day worked,
        // neither taxable nor part of the daily pay.
        sql("update nmconf set nckumcut = '0', ncsd1name = '식대', ncsd1gu = '01001', "
            "ncsd1upr = '10000', ncsd1wor = '100' where member_mid = $1",
            {kMid});
        // A third site, given its defaults through pomini_site_defaults, used by the run tests.
        sql("insert into site (member_mid, scode, sname, snuse) values ($1, $2, '집계현장', '0')",
            {kMid, kRunSite});
        sql("select pomini_site_defaults($1, $2, 'T')", {kMid, kRunSite});
        // All four workers get a daily rate of 200,000 and the codes 0001/001, the same codes
        // addDay writes.
        const char* workers[][2] = {{kA, "김철수"}, {kC, "박외국"}, {kD, "이외국"}, {kE, "정집계"}};
        for (const auto& w : workers) {
            sql("insert into labor (member_mid, lcomcode, ljuno, lname, linal, lupr, lccode, "
                "locode) values ($1, '00', $2, $3, '20260101', 200000, '0001', '001')",
                {kMid, w[0], w[1]});
        }
        // Foreigner flag on kA and kD; derivedColumns still expects "체크" for kA and "외국인" for kD.
        sql("insert into laboroption (member_mid, lcomcode, ljuno, lforchk) values "
            "($1, '00', $2, '1'), ($1, '00', $3, '1')",
            {kMid, kA, kD});
        // kC is marked in liyi5 and kD gets a stay code; derivedColumns expects "장애인" for kC and
        // its listed stay text for kD.
        sql("insert into laborisrnc (member_mid, licomcode, lijuno, liyi5, listay) values "
            "($1, '00', $2, '1', null), ($1, '00', $3, null, '05D9')",
            {kMid, kC, kD});
        // kA works 20 days at kSite, from the 2nd to the 21st.
        for (int d = 2; d <= 21; ++d) addDay(kA, d, kSite);
        // His four days at the other site: the 5th and 7th are also kSite days, the 25th and 26th
        // are not.
        for (int d : {5, 7, 25, 26}) addDay(kA, d, kOther);
        addDay(kC, 2, kSite);
        addDay(kD, 2, kSite);
        // kE's arrival at 07:55 and the next statement's departure at 18:02 on the 10th are his
        // only rows; the run turns them into one unit.
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdccode, pliwdocode, pliwdintime) values ($1, '00', '20260310', $2, "
            "$3, '##########', '0001', '001', '2026-03-10 07:55:00')",
            {kMid, kE, kRunSite});
        sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime) "
            "values ($1, '00', '20260310', $2, '2026-03-10 18:02:00')",
            {kMid, kE});
    }

    // Opens the screen through the main window, sets 202603, picks the site and queries. Returns
    // nullptr when the screen or the site is not found, so callers QVERIFY the result.
    TfrmNMIWMonV2* openMarch(const char* scode = kSite) {
        auto* screen = clienttest::openScreen<TfrmNMIWMonV2>(*m_main, QStringLiteral("TfrmNMIWMonV2"));
        if (!screen) return nullptr;
        screen->yearMonth()->setYyyymm(QStringLiteral("202603"));
        if (!screen->picker()->sites().locate(QStringLiteral("scode"), {QString::fromLatin1(scode)}))
            return nullptr;
        screen->query();
        return screen;
    }

    // Waits until no form named frmNMIWMonV2 remains, so the next slot's openMarch does not find
    // this instance.
    void closeScreen(TfrmNMIWMonV2* screen) {
        screen->closeScreen();
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIWMonV2")));
    }

    // Moves the statement cursor to the row keyed by worker and site; returns false when there is
    // no such row.
    static bool toRow(TfrmNMIWMonV2* s, const char* juno, const char* scode = kSite) {
        return s->statement().locate(QStringLiteral("wmjuno;wmscode"),
                                     {QString::fromLatin1(juno), QString::fromLatin1(scode)});
    }

    // The current row's text as the grid displays it, with separators and the masked number, not
    // the raw value.
    static QString shown(TfrmNMIWMonV2* s, const char* field) {
        return s->model()->displayText(s->statement().recNo(),
                                       s->model()->columnOf(QString::fromLatin1(field)));
    }

    // Types into a day's field as a person does: in, the text, out.
    static void typeDay(QLineEdit* field, const QString& text, QWidget* next) {
        field->setFocus();
        QApplication::processEvents();
        field->setText(text);
        next->setFocus();
        QApplication::processEvents();
    }

    // kA's whole rows at the other site as text, joined by "|" in date order, so a change in any
    // column changes the string.
    QString otherSiteRows() {
        return value("select string_agg(row(d.*)::text, '|' order by wdnal) from workday d "
                     "where member_mid = $1 and wdjuno = $2 and wdscode = $3",
                     {kMid, kA, kOther});
    }

private slots:
    // Provisions the member, seeds it, then logs in as ADMIN at 1600×900.
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kMid, kPw, kAdminPw, "명세서시험건설"});
        seed();
        clienttest::LoginSteps steps;
        steps.size = QSize(1600, 900);
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kMid), QString::fromLatin1(kPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kAdminPw)},
                                       steps);
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        // The main window is released before the servers it talks to are stopped.
        m_main.reset();
        stopScreenTests();
    }
    void init() {
        // Each slot starts with the number shown masked, as the "801231-1******" checks expect.
        ui::globals().gbJunoView = false;
        m_msg.clear();
    }

    void displayRules() {
        // March 2026: the 1st a Sunday and 삼일절, the 7th a Saturday; a
        // calendar row flags the 3rd; Sundays stay red whatever the row says.
        const wages::WmonDayHeads heads = wages::fsWmonDayHeads(QStringLiteral("202603"),
                                                                QStringLiteral("0010000"));
        struct Case {
            int day;
            QColor font;
            QColor fill;
        };
        const Case cases[] = {{1, Qt::red, wages::kWmonHolidayFill},
                              {3, Qt::red, wages::kWmonHolidayFill},
                              {7, Qt::blue, wages::kWmonSaturdayFill},
                              {8, Qt::red, wages::kWmonHolidayFill},
                              {4, Qt::black, Qt::white}};
        for (const Case& c : cases) {
            // heads is indexed from 0, so day d is heads[d − 1].
            QCOMPARE(heads[c.day - 1].font, c.font);
            QCOMPARE(heads[c.day - 1].fill, c.fill);
        }
        // Index 30 is day 31: inside March, outside April's 30 days.
        QVERIFY(heads[30].inMonth);
        QVERIFY(!wages::fsWmonDayHeads(QStringLiteral("202604"), {})[30].inMonth);
        // With no replaced rows, only the completion text. With one, the row's date and names come
        // first, then the note that it was deleted and added again, then the completion text.
        QCOMPARE(wages::fsSavedMessage({}), QStringLiteral("저장이 완료되었습니다."));
        QCOMPARE(wages::fsSavedMessage({QStringLiteral("2026-03-25 갑/을/병")}),
                 QStringLiteral("2026-03-25 갑/을/병\r중복된 해당 날짜 내용을 삭제 후 "
                                "추가작업하였습니다. \r\r저장이 완료되었습니다."));
        // wageText gives plain digits without separators, keeps a fraction and writes zero as "0".
        QCOMPARE(wages::wageText(4000000), QStringLiteral("4000000"));
        QCOMPARE(wages::wageText(0.5), QStringLiteral("0.5"));
        QCOMPARE(wages::wageText(0), QStringLiteral("0"));
    }

    void statementFiguresAndInsuranceSave() {
        TfrmNMIWMonV2* screen = openMarch();
        QVERIFY(screen);
        // Three rows at kSite (kA, kC, kD); kE has none before a run.
        QCOMPARE(screen->statement().recordCount(), 3);
        QVERIFY(toRow(screen, kA));
        const std::pair<const char*, const char*> figures[] = {
            {"wmil", "20"},          {"wortotal", "20.000"}, {"wmkum", "4,000,000"},
            {"wmgab", "27,000"},     {"wmju", "2,600"},      {"gjtotal", "29,600"},
            {"total", "3,970,400"},  {"wmjuno", "801231-1******"}};
        // Worked kA figures: 20 days × 200,000 = 4,000,000. Tax is 20 × 1,350 = 27,000 and local
        // tax 20 × 130 = 2,600, so deductions are 29,600 and pay is 3,970,400.
        for (const auto& [field, text] : figures) QCOMPARE(shown(screen, field), QString::fromUtf8(text));
        QCOMPARE(screen->lblInwon()->text(),
                 QStringLiteral(" [전체인원(현장내 이동 중복 제외) : 3 명]  [남자 : 2 명]  "
                                "[여자 : 1 명]  [장애인 : 1 명]  [외국인 : 2 명] "));
        // 22 days = 20 + 1 + 1, and 22 × 200,000 = 4,400,000.
        QCOMPARE(screen->totalLabel(QStringLiteral("wmincal"))->text(), QStringLiteral("3"));
        QCOMPARE(screen->totalLabel(QStringLiteral("wmilcal"))->text(), QStringLiteral("22"));
        QCOMPARE(screen->totalLabel(QStringLiteral("wmkumcal"))->text(), QStringLiteral("4,400,000"));
        // He also worked at the other site: his row is marked.
        const int row = screen->statement().recNo();
        // The mark on his row is accepted in either colour.
        QVERIFY(screen->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>() ==
                    QColor(Qt::blue) ||
                screen->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>() ==
                    QColor(Qt::yellow));

        // CheckBox0 shows the day columns, as derivedColumns checks; both boxes are set before the
        // picture.
        screen->columnCheck(0)->setChecked(true);
        screen->columnCheck(4)->setChecked(true);
        shot(screen, QStringLiteral("nmi_wmon_v2_statement"));
        screen->showMoves();
        QVERIFY(screen->pnlLabor()->isVisible());
        // Two rows, one statement at each site: 20 + 4 = 24 days and 24 units.
        QCOMPARE(screen->moves().recordCount(), 2);
        QCOMPARE(screen->movesSum()->text(), QStringLiteral("계   일수 24   공수 24.000"));
        shot(screen, QStringLiteral("nmi_wmon_v2_moves"));

        screen->openEdit();
        // Opening the edit panel widens it past 100.
        QVERIFY(screen->pnlUpdate()->width() > 100);
        // The panel beside the list leaves the top bar its widths: "작업년월",
        // the year and month, the order box, the buttons.
        const auto squeezed = [screen] {
            auto* top = screen->findChild<QWidget*>(QStringLiteral("pnlTop"));
            QList<QWidget*> items = top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (auto* ym : top->findChildren<ui::YearMonthEdit*>())
                items += ym->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            QStringList out;
            for (QWidget* w : items) {
                const int least =
                    w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
                if (w->isVisibleTo(top) && w->width() < least)
                    out << QStringLiteral("%1 %2<%3")
                               .arg(w->metaObject()->className())
                               .arg(w->width())
                               .arg(least);
            }
            return out.join(QLatin1Char(' '));
        };
        // Lists each visible direct child of pnlTop, and of every year-month box in it, that is
        // narrower than its minimum width or, lacking one, its minimum size hint. QTRY waits for
        // the layout to settle after the panel opens.
        QTRY_COMPARE(squeezed(), QString());
        QCOMPARE(screen->lblJuno()->text(), QStringLiteral("801231-1******"));
        QCOMPARE(screen->sumUnits()->text(), QStringLiteral("20.000"));
        QCOMPARE(screen->sumAmount()->text(), QStringLiteral("4,000,000"));
        QCOMPARE(screen->sumTax()->text(), QStringLiteral("27,000"));
        // Insurance amounts typed into the panel; after saving they show as wmbkum and wmgkum.
        screen->edtB()->setValue(QStringLiteral("100000"));
        screen->edtG()->setValue(QStringLiteral("36000"));
        shot(screen, QStringLiteral("nmi_wmon_v2_edit"));
        screen->saveEdit();
        QCOMPARE(m_msg.last(), QStringLiteral("저장이 완료되었습니다."));
        // Saving collapses the panel to 10 or less.
        QVERIFY(screen->pnlUpdate()->width() <= 10);
        QVERIFY(toRow(screen, kA));
        QCOMPARE(shown(screen, "wmbkum"), QStringLiteral("100,000"));
        QCOMPARE(shown(screen, "wmgkum"), QStringLiteral("36,000"));
        // 29,600 + 100,000 + 36,000 = 165,600 deducted, and 4,000,000 − 165,600 = 3,834,400 paid.
        QCOMPARE(shown(screen, "gjtotal"), QStringLiteral("165,600"));
        QCOMPARE(shown(screen, "total"), QStringLiteral("3,834,400"));
        // Nothing but the statement row changed: no day was touched.
        QCOMPARE(value("select count(*) from workday where member_mid = $1 and wdupdateid <> 'RUN'",
                       {kMid}),
                 QStringLiteral("0"));
        closeScreen(screen);
    }

    void derivedColumns() {
        TfrmNMIWMonV2* screen = openMarch();
        QVERIFY(screen);
        struct Case {
            const char* juno;
            const char* foregubn;
            const char* jgubn;
            const char* stay;
        };
        // Expected texts per worker: only kD shows "외국인" and a stay text, and only kC shows "장애인".
        const Case cases[] = {{kA, "체크", "", ""},
                              {kC, "체크", "장애인", ""},
                              {kD, "외국인", "", "C9. 유학(재외국민)"}};
        for (const Case& c : cases) {
            QVERIFY(toRow(screen, c.juno));
            QCOMPARE(screen->statement().asString(QStringLiteral("foregubn")), QString::fromUtf8(c.foregubn));
            QCOMPARE(screen->statement().asString(QStringLiteral("jgubn")), QString::fromUtf8(c.jgubn));
            QCOMPARE(screen->statement().asString(QStringLiteral("listaygubn")), QString::fromUtf8(c.stay));
        }
        // The day columns follow CheckBox0 and the month's length.
        const int day31 = screen->model()->columnOf(QStringLiteral("wmwor31"));
        // Day 31 stays hidden until CheckBox0 is set.
        QVERIFY(screen->grid()->isColumnHidden(day31));
        screen->columnCheck(0)->setChecked(true);
        QVERIFY(!screen->grid()->isColumnHidden(day31));
        // April has 30 days: day 31 hides again, day 30 stays visible, and the month change closes
        // the result.
        screen->yearMonth()->month()->setValue(4);
        QVERIFY(screen->grid()->isColumnHidden(day31));
        QVERIFY(!screen->grid()->isColumnHidden(day31 - 1));
        QVERIFY(!screen->statement().active());
        closeScreen(screen);
    }

    void workbookReadBack() {
        TfrmNMIWMonV2* screen = openMarch(kOther);
        QVERIFY(screen);
        // Only kA worked at the other site.
        QCOMPARE(screen->statement().recordCount(), 1);
        // One Yes is queued for the save question.
        m_msg.answers = {QMessageBox::Yes};
        const QString path = screen->exportExcel();
        QVERIFY(!path.isEmpty());
        // The site's "/" cannot reach the file name.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("근로자일용노무비_202603_다른_현장.xlsx"));
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("근로자 일용노무비 조회를 EXCEL로 저장하시겠습니까?\r\r")));
        QCOMPARE(m_msg.last(), wages::kMsgSaveDone);
        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(strings.contains(QStringLiteral("김철수")));
        QVERIFY(strings.contains(QStringLiteral("801231-1******")));
        // Only the masked number reaches the file; the digits after it never do.
        QVERIFY(!strings.contains(QStringLiteral("1234567")));
        QVERIFY(strings.contains(QStringLiteral("실지급액")));
        QVERIFY(!strings.contains(QStringLiteral("수당총액")));  // hidden column
        // 4 days × 200,000 = 800,000, his gross pay at that site.
        QVERIFY(sheet.contains(QStringLiteral("<v>800000</v>")));
        closeScreen(screen);
    }

    void runQuestionAndRun() {
        // The other site has no arrivals: the question, then nothing to do
        // and nothing deleted.
        TfrmNMIWMonV2* screen = openMarch(kOther);
        QVERIFY(screen);
        const QString before = otherSiteRows();
        // Cancel: only the question appears, and the run goes no further.
        m_msg.answers = {QMessageBox::Cancel};
        screen->runAggregation();
        QCOMPARE(m_msg.texts.size(), 1);
        QCOMPARE(m_msg.captions.value(0), wages::kCaptionRun);
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("2026-03\r 출/퇴근 시간 및 수기(정정)시간 기준으로\r")));
        QVERIFY(m_msg.texts.value(0).endsWith(QStringLiteral("작업을 취소하려면 취소를 누르세요.")));
        m_msg.clear();
        m_msg.answers = {QMessageBox::Yes};
        // Yes: the question, then kMsgNothingToDo, because kOther has no arrivals; its rows stay
        // identical.
        screen->runAggregation();
        QCOMPARE(m_msg.texts.value(1), wages::kMsgNothingToDo);
        QCOMPARE(otherSiteRows(), before);
        closeScreen(screen);

        // The run site: 07:55 to 18:02 at 200,000 a day is one unit.
        screen = openMarch(kRunSite);
        QVERIFY(screen);
        // Empty before the run, since kE has only arrival rows.
        QCOMPARE(screen->statement().recordCount(), 0);
        m_msg.clear();
        m_msg.answers = {QMessageBox::Yes};
        screen->runAggregation();
        // Two messages: the question and kMsgRunDone.
        QCOMPARE(m_msg.texts.size(), 2);
        QCOMPARE(m_msg.texts.value(1), wages::kMsgRunDone);
        QCOMPARE(screen->statement().recordCount(), 1);
        QVERIFY(toRow(screen, kE, kRunSite));
        // 07:55 to 18:02 counts as one unit, so 200,000 with tax of 1,350 and 130, the same
        // figures addDay writes for one unit.
        const std::pair<const char*, const char*> figures[] = {
            {"wmil", "1"}, {"wortotal", "1.000"}, {"wmkum", "200,000"}, {"wmgab", "1,350"},
            {"wmju", "130"}};
        for (const auto& [field, text] : figures) QCOMPARE(shown(screen, field), QString::fromUtf8(text));
        // The main window's progress is reset and its status text cleared.
        QVERIFY(!ui::fpMainProgress2() || !ui::fpMainProgress2()->isVisible());
        QCOMPARE(ui::fsMainStatusText(), QString());
        QCOMPARE(ui::fpMainProgress()->value(), 0);

        // The right-click explanation of the day the run made.
        screen->openEdit();
        m_msg.clear();
        // Day 10 is the day the run wrote. Its explanation opens frmExplainDay without any message
        // and names plsitetime.
        screen->explainDay(10);
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('|'))));
        QVERIFY(screen->lastExplanation().contains(QStringLiteral("plsitetime")));
        auto* dialog = screen->findChild<QDialog*>(QStringLiteral("frmExplainDay"));
        QVERIFY(dialog);
        shot(dialog, QStringLiteral("nmi_wmon_v2_explain"));
        dialog->close();
        screen->closeEdit();
        closeScreen(screen);
    }

    void addWorkersAndExplain() {
        TfrmNMIWMonV2* screen = openMarch();
        QVERIFY(screen);
        QString title;
        // Registers a handler for the worker picker that records its title and rejects it; a
        // non-empty title proves addWorkers opened the picker.
        clienttest::onModal<workers::TfrmHlpLaborApp>([&title](workers::TfrmHlpLaborApp* d) {
            title = d->windowTitle();
            d->reject();
        });
        screen->addWorkers();
        QVERIFY(!title.isEmpty());
        QVERIFY(toRow(screen, kA));
        screen->openEdit();
        // kA's kSite days run from the 2nd to the 21st, so the 22nd has no row.
        screen->explainDay(22);  // no row that day
        QCOMPARE(m_msg.last(), wages::kMsgNoDayRow);
        // A day entered by hand has no arrival to explain.
        m_msg.clear();
        // The 2nd was written by seed, with no arrival row behind it.
        screen->explainDay(2);
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgNoArrival});
        // "근로자 등록" with a new basic rate: the statement row and the
        // worker's own daily rate take it, in the same save.
        screen->edtUpr()->setValue(QStringLiteral("210000"));
        screen->chkLabor()->setChecked(true);
        screen->saveEdit();
        QCOMPARE(value("select lupr from labor where member_mid = $1 and ljuno = $2", {kMid, kC}),
                 QStringLiteral("200000"));  // another worker is not touched
        QCOMPARE(value("select lupr from labor where member_mid = $1 and ljuno = $2", {kMid, kA}),
                 QStringLiteral("210000"));
        QVERIFY(toRow(screen, kA));
        QCOMPARE(shown(screen, "wmupr"), QStringLiteral("210,000"));
        // Its "…" opens the worker register.
        screen->openEdit();
        // The register opens as frmNmiLabor. It is closed through its MDI sub-window when it has
        // one, and the slot waits until it is gone.
        screen->openWorkerRegister();
        QTRY_VERIFY(ui::foFormByName(QStringLiteral("frmNmiLabor")));
        QWidget* reg = ui::foFormByName(QStringLiteral("frmNmiLabor"));
        if (QMdiSubWindow* sub = ui::subWindowOf(reg)) sub->close(); else reg->close();
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNmiLabor")));
        screen->closeEdit();
        closeScreen(screen);
    }

    void dayEditsSavedBySite() {
        TfrmNMIWMonV2* screen = openMarch();
        QVERIFY(screen);
        QVERIFY(toRow(screen, kA));
        screen->openEdit();
        // Taken before any edit; after the save it is compared with the 25th's row removed.
        const QString elsewhere = otherSiteRows();
        // Day 5: 1 → 0 deletes the day; day 7: 1 → 0.5 recomputes it; day 25
        // (empty here, worked at the other site): rate and one unit insert it.
        typeDay(screen->dayUnits(5), QStringLiteral("0"), screen->dayRate(5));
        // Zero units give an amount of 0, and the save then deletes the day.
        QCOMPARE(screen->dayAmount(5)->text(), QStringLiteral("0"));
        typeDay(screen->dayUnits(7), QStringLiteral("0.5"), screen->dayRate(7));
        // 0.5 × 200,000 = 100,000; a half unit carries no tax, as in seed.
        QCOMPARE(screen->dayAmount(7)->text(), QStringLiteral("100,000"));
        QCOMPARE(screen->dayTax(7)->text(), QStringLiteral("0"));
        // Rate first, then units, each typed and left, so the 25th gets both before the amount is
        // checked.
        typeDay(screen->dayRate(25), QStringLiteral("200000"), screen->dayUnits(25));
        typeDay(screen->dayUnits(25), QStringLiteral("1"), screen->dayRate(26));
        QCOMPARE(screen->dayAmount(25)->text(), QStringLiteral("200,000"));
        QCOMPARE(screen->dayTax(25)->text(), QStringLiteral("1,350"));
        QCOMPARE(screen->dayRate(25)->text(), QStringLiteral("200,000"));
        // 20 − 1 (5th) − 0.5 (7th) + 1 (25th) = 19.5.
        QCOMPARE(screen->sumUnits()->text(), QStringLiteral("19.500"));
        // Leaving a field without changing its number recomputes nothing.
        typeDay(screen->dayUnits(9), QStringLiteral("1.000"), screen->dayRate(9));
        shot(screen, QStringLiteral("nmi_wmon_v2_day_edits"));
        screen->saveEdit();
        // The save names the other site's row of the 25th that it replaced: date, site name,
        // subcontractor and trade.
        QCOMPARE(m_msg.last(), wages::fsSavedMessage({QStringLiteral("2026-03-25 다른/현장/대한외주/철근공")}));
        QVERIFY(m_msg.last().contains(wages::kMsgReplaced));

        // One row's fields joined by "/" (units, rate, amount, allowance, tax, local tax, wdwor11,
        // updater); empty when there is no row.
        const auto day = [&](int d, const char* scode) {
            return value("select wdwor1 || '/' || wdupr || '/' || wdkum || '/' || wdsd1 || '/' || "
                         "wdgab || '/' || wdju || '/' || wdwor11 || '/' || wdupdateid "
                         "from workday where member_mid = $1 and wdjuno = $2 and wdnal = $3 "
                         "and wdscode = $4",
                         {kMid, kA, march(d), scode});
        };
        QCOMPARE(day(5, kSite), QString());
        // Saved days take the 10,000 meal allowance and ADMIN as the updater.
        QCOMPARE(day(7, kSite), QStringLiteral("0.5/200000/100000/10000/0/0/1/ADMIN"));
        QCOMPARE(day(25, kSite), QStringLiteral("1/200000/200000/10000/1350/130/1/ADMIN"));
        QCOMPARE(day(9, kSite), QStringLiteral("1/200000/200000/0/1350/130/1/RUN"));
        // The other site's 25th is gone; the insert at kSite replaced it.
        QCOMPARE(day(25, kOther), QString());
        // His rows of days 5, 7 and 26 at the other site are as they were.
        QString expected = elsewhere;
        // Removes "|" and the 25th's row from the earlier text. The 25th is never first in date
        // order (5, 7, 25, 26), so a "|" always precedes it.
        expected.remove(QRegularExpression(QStringLiteral("\\|[^|]*20260325[^|]*")));
        QCOMPARE(otherSiteRows(), expected);
        QVERIFY(toRow(screen, kA));
        // Still 20 days: the 5th was removed and the 25th added.
        QCOMPARE(shown(screen, "wmil"), QStringLiteral("20"));
        QCOMPARE(shown(screen, "wortotal"), QStringLiteral("19.500"));
        // 2 saved days × 10,000 = 20,000; seeded days carry no allowance.
        QCOMPARE(screen->statement().asString(QStringLiteral("wmsd1")), QStringLiteral("20000"));
        closeScreen(screen);
    }

    // A new "집계작업" of the month between reading the days and saving them
    // (finished, or still running when the save starts): the save writes
    // nothing and says that the rows were rebuilt, never "저장이 완료되었습니다.".
    void saveAfterANewRunWritesNothing() {
        // The run gives kE his day 10 at one unit before the edits.
        TfrmNMIWMonV2* screen = openMarch(kRunSite);
        QVERIFY(screen);
        m_msg.answers = {QMessageBox::Yes};
        screen->runAggregation();
        QCOMPARE(m_msg.last(), wages::kMsgRunDone);
        testing::PgEnv env;
        // A separate admin connection to the member database plays the part of another run.
        db::Connection other(env.adminDsn(), {{"dbname", db::kMemberDb}});
        // Copies the run site's rows into a temp table, so the rebuild writes back the same values
        // and only the wagerun time moves forward.
        other.exec("create temp table kept as select * from workday where member_mid = $1 "
                   "and wdscode = $2",
                   {kMid, kRunSite});
        // What a run does to the month: its record, then the rows deleted and
        // written again.
        const char* const rebuild[] = {
            "update wagerun set wrat = wrat + interval '1 second' where member_mid = $1 "
            "and wrscode = $2",
            "delete from workmon where member_mid = $1 and wmscode = $2",
            "delete from workday where member_mid = $1 and wdscode = $2",
            "insert into workday select * from kept where member_mid = $1 and wdscode = $2"};
        const auto day10 = [&] {
            return value("select wdwor1::float8::text || '/' || wdkum::float8::text from workday "
                         "where member_mid = $1 and wdscode = $2 and wdnal = '20260310'",
                         {kMid, kRunSite});
        };
        // With false, the other transaction commits before the save. With true, a thread commits
        // it 1.5 s later, while the save is under way.
        for (const bool running : {false, true}) {
            QVERIFY(toRow(screen, kE, kRunSite));
            screen->openEdit();
            typeDay(screen->dayUnits(10), QStringLiteral("0.5"), screen->dayRate(10));
            other.exec("begin");
            for (const char* q : rebuild) other.exec(q, {kMid, kRunSite});
            // The thread holds other by reference. It is joined before the checks and before the
            // next loop turn uses other again.
            std::thread finish;
            if (running) {
                finish = std::thread([&other] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    other.exec("commit");
                });
            } else {
                other.exec("commit");
            }
            m_msg.clear();
            screen->saveEdit();
            if (finish.joinable()) finish.join();
            // In both cases the save refuses with the rebuilt-rows message.
            QVERIFY2(m_msg.last().startsWith(
                         QStringLiteral("저장하지 못했습니다. 그 사이 집계작업으로")),
                     qPrintable(m_msg.last()));
            // Day 10 keeps 1 unit at 200,000; the typed 0.5 was not written.
            QCOMPARE(day10(), QStringLiteral("1/200000"));
            // The refused save still collapses the panel.
            QVERIFY(screen->pnlUpdate()->width() <= 10);
        }
        // Read again after the run: the same edit saves.
        QVERIFY(toRow(screen, kE, kRunSite));
        // Reopening after the run reads the new rows, so the same 0.5 now saves: 0.5 × 200,000 =
        // 100,000.
        screen->openEdit();
        typeDay(screen->dayUnits(10), QStringLiteral("0.5"), screen->dayRate(10));
        screen->saveEdit();
        QCOMPARE(m_msg.last(), QStringLiteral("저장이 완료되었습니다."));
        QCOMPARE(day10(), QStringLiteral("0.5/100000"));
        closeScreen(screen);
    }
};

QTEST_MAIN(NmiWMonV2Test)
#include "test_nmi_wmon_v2.moc"
