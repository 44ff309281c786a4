// "현장별 월집계 조회" against the real servers: every site's statement rows of
// one month (a worker with two trades at one site counts twice in "인원"),
// the groupings, the month's total "계" over all sites, and the workbook.
#include <QtTest>

#include "common/excel_export.h"
#include "totals_member_test.h"
#include "wages/nmi_w_mon_view.h"

using namespace pomini;

namespace {

// The same column lookup as the other tests: a hidden or missing column comes back as a marked
// string, so a mismatch names its column.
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

class MonViewTest : public clienttest::TotalsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTotalsTests(); }
    void cleanupTestCase() { stopTotalsTests(); }
    // Five days. Four are in March 2026; the February one must stay out of every figure below.
    void init() {
        resetRows();
        // March 2026: 홍길동 at 강남 in two trades and half a day at 부산;
        // 김영희 at 강남 with another subcontractor.  February is another month.
        addDay(kHong, "20260302", "000001", "0001", "001", "1", 200000, 1350, 130);
        // Same worker, site and subcontractor as the day before, but trade 002. 강남 therefore gets
        // two statement rows for him, and "인원" counts him twice.
        addDay(kHong, "20260305", "000001", "0001", "002", "1", 200000, 1350, 130);
        addDay(kKim, "20260302", "000001", "0002", "002", "1", 150000);
        addDay(kHong, "20260303", "000002", "0001", "001", "0.5", 200000);
        addDay(kHong, "20260227", "000001", "0001", "001", "1", 200000, 1350, 130);
        // Puts 5,000 insurance on 김영희's statement rows; she has only the March one.
        sql("update workmon set wmbkum = 5000 where member_mid = $1 and wmjuno = $2", {kMid, kKim});
        m_msg.clear();
    }

    void sitesOfAMonth() {
        auto main = mainAs(QStringLiteral("HEADU"), true);
        QVERIFY(main);
        m_msg.clear();
        auto* screen = clienttest::openScreen<wages::TfrmNMIWMonView>(
            *main, QStringLiteral("TfrmNMIWMonView"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("현장별 월집계 조회"));
        screen->yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen->load();
        QCOMPARE(m_msg.texts, QStringList());
        QTableView* g = screen->grid();
        // Two rows, one for each site that worked in March.
        QCOMPARE(screen->sums().recordCount(), 2);
        const struct {
            int row;
            const char* title;
            const char* shown;
        } cases[] = {
            {0, "현장", "강남현장"},    {0, "인원", "3"},         {0, "일수", "3"},
            {0, "총공수", "3.000"},     {0, "금액", "550,000"},   {0, "소득세", "2,700"},
            {0, "지방소득세", "260"},   {0, "건강보험", "5,000"}, {0, "공제총액", "7,960"},
            {0, "실지급액", "542,040"}, {1, "현장", "부산현장"},  {1, "인원", "1"},
            {1, "총공수", "0.500"},     {1, "금액", "100,000"},   {0, "외주", "<hidden 외주>"},
        };
        // Worked 강남 figures: 200,000 + 200,000 + 150,000 = 550,000. Tax is 2×1,350 = 2,700 and
        // local tax 2×130 = 260, so deductions are 2,700 + 260 + 5,000 = 7,960 and net pay is
        // 542,040. "일수" is 3 although only two dates are worked, because days are summed per
        // statement row.
        for (const auto& c : cases)
            QCOMPARE(cellText(g, c.row, QString::fromUtf8(c.title)), QString::fromUtf8(c.shown));
        // The site column is 200 pixels wide.
        QCOMPARE(g->columnWidth(0), 200);
        const struct {
            const char* field;
            const char* shown;
        } totals[] = {{"wmincal", "4"},        {"wmilcal", "4"},     {"worcal", "3.5"},
                      {"wmkumcal", "650,000"}, {"gabcal", "2,700"},  {"jucal", "260"},
                      {"bkumcal", "5,000"},    {"ykumcal", "0"},     {"gkumcal", "0"},
                      {"sdtocal", "650,000"},  {"gjtocal", "7,960"}, {"tocal", "642,040"}};
        // The "계" line: 4 statement rows, 4 days, 3.5 units, 650,000 gross and 650,000 − 7,960 =
        // 642,040 paid. February adds nothing.
        for (const auto& t : totals)
            QCOMPARE(screen->totals()->shown(QString::fromLatin1(t.field)),
                     QString::fromUtf8(t.shown));
        shot(screen, QStringLiteral("nmi_w_mon_view"));

        m_msg.clear();
        const QString file = screen->exportExcel();
        // The file name carries only the month.
        QCOMPARE(file, ui::fsExcelPath(QStringLiteral("현장별월집계조회_202603")));
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("현장별월집계조회를 EXCEL로 저장하시겠습니까?\r\r")));
        QCOMPARE(m_msg.last(), wages::kMsgSaveDone);
        const QString strings = workbookEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const char* s : {"현장", "인원", "강남현장", "부산현장", "실지급액"})
            QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
        const QString sheet = workbookEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Numbers are stored without separators: 강남's net 542,040 and gross 550,000, and 부산's 0.5
        // units.
        for (const char* v : {"<v>542040</v>", "<v>550000</v>", "<v>0.5</v>"})
            QVERIFY2(sheet.contains(QString::fromLatin1(v)), v);

        // By subcontractor and trade: 홍길동's two trades are two groups.
        screen->grouping()->rbSCO()->setChecked(true);
        // Regrouping closes the result before the next load.
        QVERIFY(!screen->sums().active());
        screen->load();
        // Four groups, each with one statement row, in this order: 강남 0001/001, 강남 0001/002, 강남
        // 0002/002, 부산 0001/001.
        QCOMPARE(screen->sums().recordCount(), 4);
        const struct {
            int row;
            const char* customer;
            const char* trade;
            const char* headcount;
        } groups[] = {{0, "한빛건설", "철근공", "1"},
                      {1, "한빛건설", "목공", "1"},
                      {2, "두리건설", "목공", "1"},
                      {3, "한빛건설", "철근공", "1"}};
        for (const auto& r : groups) {
            QCOMPARE(cellText(g, r.row, QStringLiteral("외주")), QString::fromUtf8(r.customer));
            QCOMPARE(cellText(g, r.row, QStringLiteral("직종")), QString::fromUtf8(r.trade));
            QCOMPARE(cellText(g, r.row, QStringLiteral("인원")), QString::fromUtf8(r.headcount));
        }
        // In this grouping, 외주 is 100 wide and 직종 is 60.
        QCOMPARE(g->columnWidth(1), 100);
        QCOMPARE(g->columnWidth(2), 60);
        shot(screen, QStringLiteral("nmi_w_mon_view_sco"));

        // Another month closes the result: nothing to export.
        screen->yearMonth()->month()->setValue(4);
        QVERIFY(!screen->sums().active());
        QCOMPARE(screen->totals()->shown(QStringLiteral("wmincal")), QString());
        m_msg.clear();
        QCOMPARE(screen->exportExcel(), QString());
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgNothingToDo});
        main->close();
    }
};

QTEST_MAIN(MonViewTest)
#include "test_nmi_w_mon_view.moc"
