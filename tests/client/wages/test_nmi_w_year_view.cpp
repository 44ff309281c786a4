// "현장별 연집계 조회" against the real servers: three lines per group
// (headcount, work units, gross pay) by month, the earlier years carried over,
// "소계" and "누계", groups without rows in the year left out, the total "계",
// the wheel moving a group at a time, the year check, and the workbook whose
// name cell spans each group's three rows.
#include <QWheelEvent>
#include <QtTest>

#include "common/base_screen.h"
#include "common/excel_export.h"
#include "totals_member_test.h"
#include "wages/nmi_w_year_view.h"

using namespace pomini;

namespace {

QString at(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

}  // namespace

class YearViewTest : public clienttest::TotalsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTotalsTests(); }
    void cleanupTestCase() { stopTotalsTests(); }
    void init() {
        resetRows();
        // 강남: 홍길동 in 2024 and 2025 (the carry-over), January and March
        // 2026; 김영희 in March with another subcontractor and an allowance.
        // 부산: its first work in February 2026.  대구: 2024 only.
        addDay(kHong, "20240610", "000001", "0001", "001", "1", 200000);
        addDay(kHong, "20251215", "000001", "0001", "001", "1", 200000);
        addDay(kHong, "20260105", "000001", "0001", "001", "1", 200000);
        addDay(kHong, "20260106", "000001", "0001", "001", "1", 200000);
        addDay(kHong, "20260302", "000001", "0001", "001", "1", 200000);
        addDay(kKim, "20260302", "000001", "0002", "002", "1", 150000);
        addDay(kHong, "20260210", "000002", "0001", "001", "0.5", 200000);
        addDay(kKim, "20240701", "000003", "0002", "002", "1", 150000);
        sql("update workmon set wmsd1 = 10000 where member_mid = $1 and wmjuno = $2 "
            "and wmnal = '20260301'",
            {kMid, kKim});
        m_msg.clear();
    }

    void monthsCarryOverAndTotals() {
        auto main = mainAs(QStringLiteral("HEADU"), true);
        QVERIFY(main);
        m_msg.clear();
        auto* screen = clienttest::openScreen<wages::TfrmNMIWYearView>(
            *main, QStringLiteral("TfrmNMIWYearView"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("현장별 연집계 조회"));
        m_msg.clear();
        QCOMPARE(screen->exportExcel(), QString());
        QCOMPARE(m_msg.texts, QStringList{ui::kMsgQueryFirst});

        screen->spnYear()->setValue(2026);
        m_msg.clear();
        screen->load();
        QCOMPARE(m_msg.texts, QStringList());
        QTableWidget* g = screen->grid();
        // The months first, then the carry-over and the sums; each line
        // says what it holds.
        const QStringList heads{QStringLiteral("현장"), QStringLiteral("1 월"),
                                QStringLiteral("12 월"), QStringLiteral("전년이월"),
                                QStringLiteral("소계"), QStringLiteral("누계")};
        const int headColumns[] = {0, 2, 13, 14, 15, 16};
        for (int i = 0; i < heads.size(); ++i)
            QCOMPARE(g->horizontalHeaderItem(headColumns[i])->text(), heads[i]);
        // 강남 and 부산, three lines each; 대구 worked only in 2024.
        QCOMPARE(g->rowCount(), 6);
        QCOMPARE(g->rowSpan(0, 0), 3);
        const struct {
            int row;
            int column;
            const char* shown;
        } cases[] = {
            {0, 0, "강남현장"}, {0, 1, "인원"},    {1, 1, "공수"},    {2, 1, "노임"},
            {0, 14, "2"},       {1, 14, "2"},      {2, 14, "400,000"},
            {0, 2, "1"},        {1, 2, "2"},       {2, 2, "400,000"}, {0, 3, ""},
            {0, 4, "2"},        {2, 4, "360,000"}, {0, 15, "3"},      {1, 15, "4"},
            {2, 15, "760,000"}, {0, 16, "5"},      {1, 16, "6"},      {2, 16, "1,160,000"},
            {3, 0, "부산현장"}, {3, 14, ""},       {4, 3, "0.5"},     {5, 16, "100,000"},
            {4, 1, "공수"},
        };
        for (const auto& c : cases) QCOMPARE(at(g, c.row, c.column), QString::fromUtf8(c.shown));
        // A site working for the first time this year carries over 0 (shown
        // empty; a fraction keeps its zero before the point).
        QCOMPARE(g->item(3, 14)->data(Qt::UserRole).toString(), QStringLiteral("0"));
        QTableWidget* t = screen->totalGrid();
        QCOMPARE(at(t, 0, 0), QStringLiteral("계"));
        QCOMPARE(at(t, 0, 1), QStringLiteral("인원"));
        QCOMPARE(at(t, 0, 14), QStringLiteral("2"));
        QCOMPARE(at(t, 1, 15), QStringLiteral("4.5"));
        QCOMPARE(at(t, 0, 16), QStringLiteral("6"));
        QCOMPARE(at(t, 2, 16), QStringLiteral("1,260,000"));
        shot(screen, QStringLiteral("nmi_w_year_view"));

        // The wheel moves a group at a time.
        QCOMPARE(screen->currentGroup(), 0);
        QWheelEvent down(QPointF(20, 20), g->viewport()->mapToGlobal(QPoint(20, 20)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &down);
        QCOMPARE(screen->currentGroup(), 1);
        // The cursor marks the group's three lines.
        QVERIFY(g->selectionModel()->isRowSelected(3, {}) &&
                g->selectionModel()->isRowSelected(5, {}) &&
                !g->selectionModel()->isRowSelected(2, {}));
        QApplication::sendEvent(g->viewport(), &down);
        QCOMPARE(screen->currentGroup(), 1);

        // A year of no rows, and one that is not four digits.
        screen->spnYear()->setValue(2020);
        QVERIFY(!screen->groups().active());
        QCOMPARE(g->rowCount(), 0);
        screen->load();
        QCOMPARE(g->rowCount(), 0);
        m_msg.clear();
        QCOMPARE(screen->exportExcel(), QString());
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgNothingToSave});
        screen->spnYear()->setValue(999);
        m_msg.clear();
        screen->load();
        QCOMPARE(m_msg.texts, QStringList{wages::kMsgCheckYear});
        main->close();
    }

    void byTradeAndWorkbook() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        wages::TfrmNMIWYearView screen(main->servers().sckiTotal());
        screen.resize(1400, 600);
        screen.spnYear()->setValue(2026);
        screen.grouping()->rbSCO()->setChecked(true);
        screen.load();
        QTableWidget* g = screen.grid();
        QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral("현장/외주/직종"));
        QCOMPARE(g->rowCount(), 9);
        // The carry-over belongs to 홍길동's group; 김영희's starts at 0.
        const struct {
            int row;
            int column;
            const char* shown;
        } cases[] = {
            {0, 0, "강남현장\n한빛건설\n철근공"}, {0, 14, "2"}, {2, 16, "1,000,000"},
            {3, 0, "강남현장\n두리건설\n목공"},   {3, 14, ""},  {5, 4, "160,000"},
            {6, 0, "부산현장\n한빛건설\n철근공"}, {7, 3, "0.5"}, {8, 1, "노임"},
        };
        for (const auto& c : cases) QCOMPARE(at(g, c.row, c.column), QString::fromUtf8(c.shown));
        shot(&screen, QStringLiteral("nmi_w_year_view_sco"));

        m_msg.clear();
        const QString file = screen.exportExcel();
        QCOMPARE(file, ui::fsExcelPath(QStringLiteral("현장별연집계조회_2026")));
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("현장별연집계조회를 EXCEL 로 저장하시겠습니까?\r\r")));
        QCOMPARE(m_msg.last(), wages::kMsgYearSaved);
        const QString strings = workbookEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const char* s : {"현장/외주/직종", "전년이월", "1 월", "12 월", "소계", "누계",
                              "강남현장\n두리건설\n목공", "부산현장\n한빛건설\n철근공"})
            QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
        const QString sheet = workbookEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        for (const char* merge : {"A2:A4", "A5:A7", "A8:A10"}) {
            QVERIFY2(sheet.contains(
                         QStringLiteral("<mergeCell ref=\"%1\"/>").arg(QString::fromLatin1(merge))),
                     merge);
        }
        // 김영희's March gross pay (with the allowance) under "3 월" = column E.
        QVERIFY(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"E7\"[^>]*><v>160000</v>"))));
        QVERIFY(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"P4\"[^>]*><v>1000000</v>"))));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\"[^>]*><v>2</v>"))));
        main->close();
    }
};

QTEST_MAIN(YearViewTest)
#include "test_nmi_w_year_view.moc"
