/*
 * Shows a screen that queries a per-site daily aggregate over a chosen period, measured either as
 * headcount or as work units, with a one-row totals grid under the main grid. `load` validates the
 * period, asks the store to fill both data sets, and then rebuilds the columns: three name
 * columns, one column per day, and a total. The totals grid gets the same columns and follows the
 * main grid's horizontal scrolling and column widths. The measure and period of the last
 * successful query are remembered and used to name the Excel export.
 */
#include "wages/nmi_w_day_view.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/msgbox.h"

namespace pomini::wages {
namespace {

const QString kCaption = QStringLiteral("현장별 일집계 조회");
const QString kDayFormat = QStringLiteral("###,###,###.##");
const QString kTotalFormat = QStringLiteral("###,###,##0.##");
constexpr int kDayWidth = 40;
constexpr int kTotalWidth = 50;
constexpr int kMaxDays = 366;
const NameWidths kNameWidths{{240, 140, 110}, {0, 100, 70}, {0, 0, 60}};
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

TfrmNMIWDayView::TfrmNMIWDayView(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_from(new ui::DateField(this)),
      m_to(new ui::DateField(this)),
      m_rbIn(new QRadioButton(QStringLiteral("인원"), this)),
      m_rbWor(new QRadioButton(QStringLiteral("공수"), this)),
      m_grouping(new GroupingBox(this)),
      m_model(new remote::DataSetModel(&m_set, this)),
      m_totalModel(new remote::DataSetModel(&m_totalSet, this)),
      m_grid(new QTableView(this)),
      m_totalGrid(new QTableView(this)) {
    setObjectName(QStringLiteral("frmNMIWDayView"));
    setWindowTitle(kCaption);
    m_set.setObjectName(QStringLiteral("cdsDayView"));
    m_totalSet.setObjectName(QStringLiteral("cdsDayTotal"));
    m_grid->setObjectName(QStringLiteral("dbgDayView"));
    m_totalGrid->setObjectName(QStringLiteral("dbgDayTotal"));
    m_from->setObjectName(QStringLiteral("timDate1"));
    m_to->setObjectName(QStringLiteral("timDate2"));
    m_rbIn->setObjectName(QStringLiteral("rbIn"));
    m_rbWor->setObjectName(QStringLiteral("rbWor"));

    // The month of the working date.
    const QDate today = QDate::fromString(ui::globals().gsDate, QStringLiteral("yyyyMMdd"));
    // If the working date does not parse, both period fields keep whatever value they start with.
    // For example, a working date of 20270215 gives 20270201 to 20270228.
    const QDate first = today.isValid() ? QDate(today.year(), today.month(), 1) : QDate();
    if (first.isValid()) {
        m_from->setValue(first.toString(QStringLiteral("yyyyMMdd")));
        m_to->setValue(first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")));
    }

    auto* measure = new QGroupBox(this);
    measure->setObjectName(QStringLiteral("gbMeasure"));
    auto* measureRow = new QHBoxLayout(measure);
    measureRow->setContentsMargins(6, 2, 6, 2);
    auto* measureGroup = new QButtonGroup(measure);
    for (QRadioButton* b : {m_rbIn, m_rbWor}) {
        // The radio buttons are moved into the group box so that its layout holds them. Sharing
        // one `QButtonGroup` makes them exclusive.
        b->setParent(measure);
        measureGroup->addButton(b);
        measureRow->addWidget(b);
    }
    m_rbIn->setChecked(true);

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_grouping);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("조회기간"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("~"), this));
    bar->addWidget(m_to);
    bar->addWidget(measure);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) bar->addWidget(b);

    ui::pBindGrid(m_grid, m_model, {});
    ui::pBindGrid(m_totalGrid, m_totalModel, {});
    pSkyBlueCursor(m_grid);
    // The total row follows the grid's columns: no title row, no scroll bar
    // of its own, scrolled with the grid.
    m_totalGrid->horizontalHeader()->hide();
    m_totalGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits exactly one row, plus a few pixels so it does not scroll.
    m_totalGrid->setFixedHeight(m_totalGrid->verticalHeader()->defaultSectionSize() + 4);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_totalGrid->horizontalScrollBar(), &QScrollBar::setValue);
    // Widths only pass from the main grid to the totals grid, never back.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, m_totalGrid,
            [this](int column, int, int size) { m_totalGrid->setColumnWidth(column, size); });
    // Before any query, only the three name columns exist.
    bindColumns({}, {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totalGrid);

    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // A grouping change discards the loaded result, since it was queried under the previous
    // grouping.
    connect(m_grouping, &GroupingBox::changed, this, [this] {
        closeResult();
        showNameColumns();
    });

    watchSets({&m_set});
    setDefaultButton(btnQuery);
    resize(sizeHint());
}

void TfrmNMIWDayView::closeResult() {
    m_set.close();
    m_totalSet.close();
}

void TfrmNMIWDayView::bindColumns(const QDate& from, const QDate& to) {
    std::vector<remote::ColumnSpec> columns = {
        {QStringLiteral("sname"),
         QStringLiteral("현장"),
         240,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         {},
         true,
         true},
        {QStringLiteral("cname"), QStringLiteral("외주"), 100},
        {QStringLiteral("oname"), QStringLiteral("직종"), 60}};
    // Day columns are named `val` followed by yyyyMMdd and titled MM-dd. For example,
    // 20270301..20270303 gives `val20270301`, `val20270302` and `val20270303`, then `totval`. With
    // an invalid `from`, neither day columns nor the total column are added.
    if (from.isValid()) {
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            columns.push_back({QStringLiteral("val") + d.toString(QStringLiteral("yyyyMMdd")),
                               d.toString(QStringLiteral("MM-dd")), kDayWidth, kRight, kDayFormat});
        }
        columns.push_back({QStringLiteral("totval"),
                           QStringLiteral("계"),
                           kTotalWidth,
                           kRight,
                           kTotalFormat,
                           {},
                           true,
                           true});
    }
    // Both models get the same column list, so a total lines up with its day column by index.
    for (remote::DataSetModel* model : {m_model, m_totalModel}) {
        model->clearColumns();
        for (const remote::ColumnSpec& c : columns) model->addColumn(c);
    }
    for (QTableView* grid : {m_grid, m_totalGrid}) {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            grid->setColumnWidth(c, columns[c].width);
    }
    showNameColumns();
}

void TfrmNMIWDayView::showNameColumns() {
    for (QTableView* grid : {m_grid, m_totalGrid})
        pShowNameColumns(grid, 0, m_grouping->grouping(), kNameWidths);
}

void TfrmNMIWDayView::load() {
    const QDate from = QDate::fromString(m_from->value(), QStringLiteral("yyyyMMdd"));
    const QDate to = QDate::fromString(m_to->value(), QStringLiteral("yyyyMMdd"));
    if (!from.isValid() || !to.isValid() || from > to) {
        ui::fnMsgBox(kMsgCheckPeriod, kCaption);
        return;
    }
    // A span whose `daysTo` is exactly 366 passes this test and gives 367 day columns.
    if (from.daysTo(to) > kMaxDays) {
        ui::fnMsgBox(kMsgYearAtMost, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const DayMeasure measure = m_rbWor->isChecked() ? DayMeasure::Units : DayMeasure::Headcount;
    // The old result is closed before querying, so a failed query leaves no stale rows visible.
    closeResult();
    const bool ok = runGuarded(kMsgQueryFailed, [&] {
        m_store.openDayView(m_set, m_totalSet, g.gsMId, g.gsEcode, from, to, measure,
                            m_grouping->grouping());
    });
    // After a failure only the name columns are bound. After a success the day columns match the
    // period that was just queried.
    bindColumns(ok ? from : QDate(), to);
    if (!ok) return;
    // These are updated only on success, so the export names the last successful query, not what
    // the fields show now.
    m_queriedMeasure = measure;
    m_queriedFrom = from.toString(QStringLiteral("yyyyMMdd"));
    m_queriedTo = to.toString(QStringLiteral("yyyyMMdd"));
    m_set.first();
    syncGrid(m_grid);
}

QString TfrmNMIWDayView::exportExcel() {
    // The file name is built as the title, the measure, then from and to. For example, a headcount
    // query for March 2027 gives "현장별일별집계조회_인원_20270301_20270331".
    const QString measure =
        m_queriedMeasure == DayMeasure::Units ? QStringLiteral("공수_") : QStringLiteral("인원_");
    // The last argument is a predicate that is true only for column 0, the site name column.
    return fsExportResult(m_grid, m_set,
                          QStringLiteral("현장별일별집계조회를 EXCEL로 저장하시겠습니까?"),
                          QStringLiteral("현장별일별집계조회_") + measure + m_queriedFrom +
                              QLatin1Char('_') + m_queriedTo,
                          kMsgSaveDone, [](int column) { return column == 0; });
}

}  // namespace pomini::wages
