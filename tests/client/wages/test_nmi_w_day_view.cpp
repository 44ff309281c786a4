// "현장별 일집계 조회" against the real servers: one column per date with the
// headcount or the work units of every site (a worker at two sites on one day
// counts at each), the groupings, the total row, the one-year limit of the
// period (366 days accepted, 367 refused), and the workbook.
#include <QHeaderView>
#include <QtTest>

#include "common/excel_export.h"
#include "totals_member_test.h"
#include "wages/nmi_w_day_view.h"

using namespace pomini;

namespace {

// Finds a column by its header text with a linear scan over the grid's model, returning -1 when no
// header matches, so a renamed or missing title is caught by the callers rather than read as
// column 0.
int columnOf(QTableView* grid, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
}

// Returns marker text instead of a value when the column is absent or hidden, so a QCOMPARE
// failure shows which title went wrong, and a hidden column can be asserted by expecting its
// marker.
QString cellText(QTableView* grid, int row, const QString& title) {
    const int c = columnOf(grid, title);
    if (c < 0) return QStringLiteral("<no column %1>").arg(title);
    if (grid->isColumnHidden(c)) return QStringLiteral("<hidden %1>").arg(title);
    return grid->model()->index(row, c).data().toString();
}

// A total row cell under the main grid's title.
QString totalText(wages::TfrmNMIWDayView* screen, const QString& title) {
    // The column is looked up on the main grid and then read from row 0 of the total grid, which
    // assumes both grids have the same column order.
    const int c = columnOf(screen->grid(), title);
    if (c < 0) return QStringLiteral("<no column %1>").arg(title);
    return screen->totalGrid()->model()->index(0, c).data().toString();
}

}  // namespace

// Runs against live servers through the shared totals fixture, which is started once per run and
// whose seeded rows are reset before each test.
class DayViewTest : public clienttest::TotalsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTotalsTests(); }
    void cleanupTestCase() { stopTotalsTests(); }
    void init() {
        // Clears earlier rows first so each test sees only the five days below, whatever the
        // previous test added.
        resetRows();
        // 2 March: both workers at 강남 (two subcontractors), 홍길동 also at
        // 부산; 3 March: 홍길동 half a day at 강남; 1 April is outside.
        addDay(kHong, "20260302", "000001", "0001", "001", "1", 200000, 1350, 130);
        addDay(kKim, "20260302", "000001", "0002", "002", "1", 150000);
        addDay(kHong, "20260302", "000002", "0001", "001", "0.5", 200000);
        addDay(kHong, "20260303", "000001", "0001", "001", "0.5", 200000);
        addDay(kHong, "20260401", "000001", "0001", "001", "1", 200000);
        // Forgets any messages from seeding so tests check only the messages their own steps
        // raise.
        m_msg.clear();
    }

    void headcountUnitsGroupingsAndExport() {
        auto main = mainAs(QStringLiteral("HEADU"), true);
        QVERIFY(main);
        m_msg.clear();
        auto* screen = clienttest::openScreen<wages::TfrmNMIWDayView>(
            *main, QStringLiteral("TfrmNMIWDayView"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("현장별 일집계 조회"));
        screen->dateFrom()->setValue(QStringLiteral("20260301"));
        screen->dateTo()->setValue(QStringLiteral("20260331"));
        screen->load();
        QCOMPARE(m_msg.texts, QStringList());
        QTableView* g = screen->grid();
        // Three name columns (two hidden), 31 dates and "계".
        QCOMPARE(g->model()->columnCount(), 3 + 31 + 1);
        QCOMPARE(g->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("03-01"));
        QCOMPARE(g->model()->headerData(34, Qt::Horizontal).toString(), QStringLiteral("계"));
        QCOMPARE(g->columnWidth(3), 40);
        QCOMPARE(g->columnWidth(34), 50);
        // Only the two sites are rows, because in the site grouping subcontractor and trade are
        // folded together; the April day is outside the period and adds nothing.
        QCOMPARE(screen->days().recordCount(), 2);
        const struct {
            int row;
            const char* title;
            const char* shown;
        } headcount[] = {
            {0, "현장", "강남현장"}, {0, "03-02", "2"}, {0, "03-03", "1"},
            {0, "03-01", ""},        {0, "계", "3"},    {1, "현장", "부산현장"},
            {1, "03-02", "1"},       {1, "계", "1"},    {0, "외주", "<hidden 외주>"},
        };
        // The 강남 total of 3 is person-days, 2 on 03-02 plus 1 on 03-03; 03-01 has no work and is
        // shown blank rather than 0.
        for (const auto& c : headcount)
            QCOMPARE(cellText(g, c.row, QString::fromUtf8(c.title)), QString::fromUtf8(c.shown));
        QCOMPARE(totalText(screen, QStringLiteral("현장")), QStringLiteral("계"));
        // 03-02 totals 3 because 홍길동 counts once at 강남 and again at 부산, and the overall 계 of 4
        // adds 부산's 1 to 강남's 3.
        QCOMPARE(totalText(screen, QStringLiteral("03-02")), QStringLiteral("3"));
        QCOMPARE(totalText(screen, QStringLiteral("03-01")), QString());
        QCOMPARE(totalText(screen, QStringLiteral("계")), QStringLiteral("4"));
        shot(screen, QStringLiteral("nmi_w_day_view"));

        // The workbook is named by the measure and the period.
        m_msg.clear();
        QString file = screen->exportExcel();
        QCOMPARE(file,
                 ui::fsExcelPath(QStringLiteral("현장별일별집계조회_인원_20260301_20260331")));
        QCOMPARE(m_msg.last(), wages::kMsgSaveDone);
        QString strings = workbookEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const char* s : {"현장", "03-02", "03-31", "계", "강남현장", "부산현장"})
            QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
        QVERIFY(!strings.contains(QStringLiteral("외주")));
        // Row 2 (강남현장): 2 on 03-02 in column C+1 = E, 3 in total column AI.
        QString sheet = workbookEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Hidden columns are left out of the sheet, so 현장 is in A, 03-01 in B and 03-02 in C, and
        // the 31 dates end at AF, putting 계 in AG.
        QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"[^>]*><v>2</v>"))),
                 qPrintable(sheet.left(1500)));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"AG2\"[^>]*><v>3</v>"))));

        // Work units by site and subcontractor.
        screen->rbWor()->setChecked(true);
        screen->grouping()->rbSC()->setChecked(true);
        // Changing the measure or grouping closes the previous result, so another load is needed
        // before the grid is read.
        QVERIFY(!screen->days().active());
        screen->load();
        // Three rows: 강남 split by its two subcontractors, plus 부산.
        QCOMPARE(screen->days().recordCount(), 3);
        const struct {
            int row;
            const char* title;
            const char* shown;
        } units[] = {
            {0, "외주", "한빛건설"}, {0, "03-02", "1"},       {0, "03-03", ".5"},
            {0, "계", "1.5"},        {1, "외주", "두리건설"}, {1, "03-02", "1"},
            {2, "현장", "부산현장"}, {2, "03-02", ".5"},      {0, "직종", "<hidden 직종>"},
        };
        for (const auto& c : units)
            QCOMPARE(cellText(g, c.row, QString::fromUtf8(c.title)), QString::fromUtf8(c.shown));
        // 03-02 adds 1 + 1 + 0.5 = 2.5 units across the three rows, and with the half day on 03-03
        // the overall total is 3.
        QCOMPARE(totalText(screen, QStringLiteral("03-02")), QStringLiteral("2.5"));
        QCOMPARE(totalText(screen, QStringLiteral("계")), QStringLiteral("3"));
        // The width of the first column is expected to change with the grouping: 140 here and 110
        // when grouping by trade.
        QCOMPARE(g->columnWidth(0), 140);
        m_msg.clear();
        file = screen->exportExcel();
        QCOMPARE(file,
                 ui::fsExcelPath(QStringLiteral("현장별일별집계조회_공수_20260301_20260331")));
        strings = workbookEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY(strings.contains(QStringLiteral("두리건설")));
        sheet = workbookEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // With 외주 now visible it takes column B, which moves 03-01 to C and 03-03 to E; the half
        // day on 03-03 is stored as 0.5, while the grid shows it as ".5".
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"E2\"[^>]*><v>0.5</v>"))));

        // By trade too.
        screen->grouping()->rbSCO()->setChecked(true);
        screen->load();
        QCOMPARE(cellText(g, 1, QStringLiteral("직종")), QStringLiteral("목공"));
        QCOMPARE(g->columnWidth(0), 110);
        shot(screen, QStringLiteral("nmi_w_day_view_sco"));
        main->close();
    }

    void periodOfAtMostAYear() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        // Constructs the screen directly on the totals server connection, without opening it
        // through the main window.
        wages::TfrmNMIWDayView screen(main->servers().sckiTotal());
        const struct {
            const char* from;
            const char* to;
            QString message;  // empty: accepted
            int dates;
        } cases[] = {
            // 2028 is a leap year: 1 March 2027 to 1 March 2028 is 366 days on.
            {"20270301", "20280301", {}, 367}, {"20270301", "20280302", wages::kMsgYearAtMost, 0},
            {"20260101", "20270102", {}, 367}, {"20260101", "20270103", wages::kMsgYearAtMost, 0},
            {"20260101", "20270101", {}, 366}, {"20260302", "20260301", wages::kMsgCheckPeriod, 0},
            {"20260301", "20260301", {}, 1},
        };
        // Each accepted period yields one column for every day from start to end inclusive. For
        // example, 20260101 to 20270102 spans 366 days in a non-leap year, giving 367 columns and
        // being accepted, while one day later is refused.
        for (const auto& c : cases) {
            screen.dateFrom()->setValue(QString::fromLatin1(c.from));
            screen.dateTo()->setValue(QString::fromLatin1(c.to));
            m_msg.clear();
            screen.load();
            // A refused period must raise exactly its one message, and one that is accepted must
            // raise none.
            QCOMPARE(m_msg.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
            if (c.message.isEmpty()) {
                QVERIFY(screen.days().active());
                QCOMPARE(screen.grid()->model()->columnCount(), 3 + c.dates + 1);
                // The last date column, at index 3 + dates - 1, must carry the end date as MM-DD,
                // which shows that the columns run through the end of the period.
                QCOMPARE(screen.grid()->model()->headerData(3 + c.dates - 1, Qt::Horizontal),
                         QVariant(QString::fromLatin1(c.to).mid(4, 2) + QLatin1Char('-') +
                                  QString::fromLatin1(c.to).mid(6, 2)));
            }
        }
        main->close();
    }
};

// Supplies main() for the test runner; the moc include below it is needed because the test class
// declares Q_OBJECT inside this source file.
QTEST_MAIN(DayViewTest)
#include "test_nmi_w_day_view.moc"
