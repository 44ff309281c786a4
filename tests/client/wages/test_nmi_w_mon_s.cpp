// "현장 월별 집계 조회" against the real servers: the months of one site over a
// range with everything older folded into "이월" first, the groupings, the
// totals up to the range's end (carry-over included), the period check, a
// range before the site's first month, the site-bound user, and the workbook.
#include <QtTest>

#include "common/excel_export.h"
#include "common/globals.h"
#include "totals_member_test.h"
#include "wages/nmi_w_mon_s.h"

using namespace pomini;

namespace {

// Finds the first column whose header equals title and returns that row's display text. A hidden
// column gives "<hidden title>" and a missing one gives "<no column title>", so a failed QCOMPARE
// names the column instead of showing an empty string.
QString cellText(QTableView* grid, int row, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) {
            if (grid->isColumnHidden(c)) return QStringLiteral("<hidden %1>").arg(title);
            return grid->model()->index(row, c).data().toString();
        }
    }
    return QStringLiteral("<no column %1>").arg(title);
}

}  // namespace

// Every slot runs on the rows that init() lays down again before it, so no slot depends on another
// having run first.
class MonSTest : public clienttest::TotalsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTotalsTests(); }
    void cleanupTestCase() { stopTotalsTests(); }
    // Rows are reset and added again before each slot, and every figure asserted below is derived
    // from exactly these nine days.
    void init() {
        resetRows();
        // 홍길동 at site 000001: December 2025 and January 2026 before the
        // range, February in it; 김영희 in March with another subcontractor
        // and trade.  April is after the range; site 000002 is another site.
        addDay(kHong, "20251215", "000001", "0001", "001", "1", 200000, 1350, 130);
        // Arguments as used here are worker, date, site, subcontractor code, trade code, units and
        // daily rate, then income tax and local income tax where given. Days given without the
        // last two carry no tax, as the 2026-02 row's "소득세" of 0 shows.
        addDay(kHong, "20260105", "000001", "0001", "001", "1", 200000, 1350, 130);
        addDay(kHong, "20260106", "000001", "0001", "001", "1", 200000, 1350, 130);
        // Half a unit at 200,000 gives the 100,000 and the 0.500 of the "2026-02" row.
        addDay(kHong, "20260210", "000001", "0001", "001", "0.5", 200000);
        for (const char* nal : {"20260302", "20260303", "20260304"})
            addDay(kKim, nal, "000001", "0002", "002", "1", 150000);
        // April lies after the 202603 end and the next day is at site 000002, so neither may reach
        // any figure below.
        addDay(kHong, "20260401", "000001", "0001", "001", "1", 200000, 1350, 130);
        addDay(kHong, "20260211", "000002", "0001", "001", "1", 200000, 1350, 130);
        // The insurance goes on January's statement row, so it must appear in the "이월" row as
        // 10,000 and not under 2026-02.
        sql("update workmon set wmbkum = 10000 where member_mid = $1 and wmnal = '20260101'",
            {kMid});
        // Drops the messages from setup, so each slot checks only what its own steps produce.
        m_msg.clear();
    }

    void monthsCarryOverTotalsAndExport() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        auto* screen =
            clienttest::openScreen<wages::TfrmNMIWMonS>(*main, QStringLiteral("TfrmNMIWMonS"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("현장 월별 집계 조회"));
        // Picks site 000001 in the picker; locate returns false when no such site is listed.
        QVERIFY(
            screen->picker()->sites().locate(QStringLiteral("scode"), {QStringLiteral("000001")}));
        screen->monthFrom()->setYyyymm(QStringLiteral("202602"));
        screen->monthTo()->setYyyymm(QStringLiteral("202603"));
        // Worked carry-over: Dec 15, Jan 5 and Jan 6 give 3 days and 3 units at 200,000, so
        // 600,000. Tax is 3×1,350 = 4,050 and local tax 3×130 = 390; with the 10,000 insurance,
        // deductions are 14,440 and net pay is 585,560. "인원" is 2 because the December and the
        // January statement rows each count.
        screen->query();
        // An empty list proves the query raised no dialog at all.
        QCOMPARE(m_msg.texts, QStringList());
        QTableView* g = screen->grid();
        // Three rows: "이월", 2026-02 and 2026-03. April and site 000002 add none.
        QCOMPARE(screen->months().recordCount(), 3);
        const struct {
            int row;
            const char* title;
            const char* shown;
        } cases[] = {
            {0, "년월", "이월"},
            {0, "인원", "2"},
            {0, "일수", "3"},
            {0, "총공수", "3.000"},
            {0, "금액", "600,000"},
            {0, "소득세", "4,050"},
            {0, "지방소득세", "390"},
            {0, "건강보험", "10,000"},
            {0, "공제총액", "14,440"},
            {0, "실지급액", "585,560"},
            {1, "년월", "2026-02"},
            {1, "총공수", "0.500"},
            {1, "금액", "100,000"},
            {1, "소득세", "0"},
            {2, "년월", "2026-03"},
            {2, "인원", "1"},
            {2, "일수", "3"},
            {2, "금액", "450,000"},
            {2, "실지급액", "450,000"},
            {0, "외주", "<hidden 외주>"},
            {0, "직종", "<hidden 직종>"},
        };
        // 외주 and 직종 are hidden under the site grouping; cellText reports that instead of a cell
        // text.
        for (const auto& c : cases) {
            QCOMPARE(cellText(g, c.row, QString::fromUtf8(c.title)), QString::fromUtf8(c.shown));
        }
        // The totals count every statement row of the site up to March.
        const struct {
            const char* field;
            const char* shown;
        } totals[] = {{"wmincal", "4"},          {"wmilcal", "7"},      {"worcal", "6.5"},
                      {"wmkumcal", "1,150,000"}, {"gabcal", "4,050"},   {"jucal", "390"},
                      {"bkumcal", "10,000"},     {"ykumcal", "0"},      {"sdtocal", "1,150,000"},
                      {"gjtocal", "14,440"},     {"tocal", "1,135,560"}};
        // Sums over the four statement rows (Dec, Jan, Feb, Mar): 1+2+1+3 = 7 days, 1+2+0.5+3 =
        // 6.5 units, 600,000+100,000+450,000 = 1,150,000 gross, and 1,150,000 − 14,440 = 1,135,560
        // paid.
        for (const auto& t : totals) {
            QCOMPARE(screen->totals()->shown(QString::fromLatin1(t.field)),
                     QString::fromUtf8(t.shown));
        }
        shot(screen, QStringLiteral("nmi_w_mon_s"));

        // The workbook: the month column as text, the sums as numbers.
        m_msg.clear();
        // The returned path must match the name built from the range and the site name 강남현장.
        const QString file = screen->exportExcel();
        QCOMPARE(file, ui::fsExcelPath(QStringLiteral("현장월별집계조회_202602_202603_강남현장")));
        // The first message is the save question and the last is kMsgSaveDone.
        QCOMPARE(m_msg.last(), wages::kMsgSaveDone);
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("현장월별집계조회를 EXCEL로 저장하시겠습니까?\r\r")));
        // Text cells are kept in sharedStrings.xml, so the month labels must appear there and the
        // hidden 외주 header must not.
        const QString strings = workbookEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const char* s : {"년월", "이월", "2026-02", "2026-03", "실지급액"})
            QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
        QVERIFY(!strings.contains(QStringLiteral("외주")));
        const QString sheet = workbookEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Numeric cells are stored as plain <v> values without separators: 585,560 net for the
        // carry-over, 0.5 units in February, 450,000 for March.
        for (const char* v : {"<v>585560</v>", "<v>0.5</v>", "<v>450000</v>"})
            QVERIFY2(sheet.contains(QString::fromLatin1(v)), v);

        // By subcontractor and trade: 김영희's month under her own codes.
        screen->grouping()->rbSCO()->setChecked(true);
        // Changing the grouping closes the open result and blanks the totals, so groups from the
        // old grouping cannot be exported.
        QVERIFY(!screen->months().active());
        QCOMPARE(screen->totals()->shown(QStringLiteral("wmincal")), QString());
        screen->query();
        // Row 0, the carry-over, holds 홍길동's codes 0001/001 and row 2 holds 김영희's codes 0002/002,
        // both shown by name.
        QCOMPARE(cellText(g, 0, QStringLiteral("외주")), QStringLiteral("한빛건설"));
        QCOMPARE(cellText(g, 0, QStringLiteral("직종")), QStringLiteral("철근공"));
        QCOMPARE(cellText(g, 2, QStringLiteral("외주")), QStringLiteral("두리건설"));
        QCOMPARE(cellText(g, 2, QStringLiteral("직종")), QStringLiteral("목공"));
        shot(screen, QStringLiteral("nmi_w_mon_s_sco"));
        main->close();
    }

    // Builds the screen directly on the total server instead of through the menu, then runs three
    // ranges on the same instance.
    void rangesAndPeriodCheck() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        wages::TfrmNMIWMonS screen(main->servers().sckiTotal());
        QVERIFY(
            screen.picker()->sites().locate(QStringLiteral("scode"), {QStringLiteral("000001")}));
        const struct {
            const char* from;
            const char* to;
            QStringList months;  // the 년월 column
            const char* headcount;
        } cases[] = {
            // One month: everything older is one "이월" row.
            {"202603", "202603", {QStringLiteral("이월"), QStringLiteral("2026-03")}, "4"},
            // From the very first month: no carry-over row.
            {"202512", "202601", {QStringLiteral("2025-12"), QStringLiteral("2026-01")}, "2"},
            // The range before the site's first month: nothing, zero totals.
            {"202401", "202412", {}, "0"},
        };
        // Each case queries the same screen again, so the month list read here must hold only the
        // new range's rows.
        for (const auto& c : cases) {
            screen.monthFrom()->setYyyymm(QString::fromLatin1(c.from));
            screen.monthTo()->setYyyymm(QString::fromLatin1(c.to));
            screen.query();
            QStringList months;
            for (int r = 0; r < screen.grid()->model()->rowCount(); ++r)
                months << cellText(screen.grid(), r, QStringLiteral("년월"));
            // Worked headcounts: 202603 alone folds Dec, Jan and Feb into "이월" and adds March,
            // giving 4 statement rows. 202512–202601 has nothing older, so no "이월" row and 2.
            QCOMPARE(months, c.months);
            QCOMPARE(screen.totals()->shown(QStringLiteral("wmincal")),
                     QString::fromLatin1(c.headcount));
        }
        QCOMPARE(m_msg.texts, QStringList());
        m_msg.clear();
        // After the empty 2024 range there is nothing to export: the path is empty and the only
        // message is kMsgNothingToDo.
        QCOMPARE(screen.exportExcel(), QString());
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgNothingToDo});

        // Typing another month closes the result; a start after the end is
        // refused.
        screen.monthFrom()->setYyyymm(QStringLiteral("202603"));
        screen.monthTo()->setYyyymm(QStringLiteral("202603"));
        screen.query();
        QVERIFY(screen.months().active());
        // Setting the start's month to 4 makes the start 202604, after the 202603 end; the edit
        // alone closes the result.
        screen.monthFrom()->month()->setValue(4);
        QVERIFY(!screen.months().active());
        QCOMPARE(screen.totals()->shown(QStringLiteral("wmincal")), QString());
        m_msg.clear();
        // The query with that reversed period is refused with kMsgCheckPeriod and opens nothing.
        screen.query();
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgCheckPeriod});
        QVERIFY(!screen.months().active());
        main->close();
    }

    // The site-bound user: gHyunchk is set, the picker stays hidden and it lists a single site.
    void siteBoundUserAndNoSites() {
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        QVERIFY(ui::globals().gHyunchk);
        wages::TfrmNMIWMonS screen(main->servers().sckiTotal());
        screen.show();
        QVERIFY(!screen.picker()->isVisible());
        QCOMPARE(screen.width(), 1000);
        QCOMPARE(screen.picker()->sites().recordCount(), 1);
        screen.monthFrom()->setYyyymm(QStringLiteral("202602"));
        screen.monthTo()->setYyyymm(QStringLiteral("202602"));
        screen.query();
        // Two rows: "이월" and 2026-02.
        QCOMPARE(screen.months().recordCount(), 2);
        // 700,000 = 600,000 carried over + 100,000 in February, which only site 000001's rows
        // give; so the bound site is 000001.
        QCOMPARE(screen.totals()->shown(QStringLiteral("wmkumcal")), QStringLiteral("700,000"));
        main->close();

        // Removes every site of the member, so the screen built after this has no site to query.
        sql("delete from site where member_mid = $1", {kMid});
        main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        wages::TfrmNMIWMonS empty(main->servers().sckiTotal());
        m_msg.clear();
        empty.query();
        // With no site, the query stops with kMsgAddSiteFirst.
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgAddSiteFirst});
        main->close();
    }
};

QTEST_MAIN(MonSTest)
#include "test_nmi_w_mon_s.moc"
