/*
 * Builds the one-month screen over all sites: the grouping, the month edit and the buttons in one
 * bar, the grid bound to m_set through m_model, and a totals panel fed from m_totals. 조회 clears
 * the last result, then opens the month's rows for the grouping and the month's totals through
 * m_store under one guard, showing each set only if it opened. A change of month or grouping
 * closes both sets and clears the panel, so an export, named from the edit, names the shown month.
 * Unlike the site-month screen, nothing is queried when the screen opens.
 */
#include "wages/nmi_w_mon_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"

namespace pomini::wages {
namespace {

const QString kCaption = QStringLiteral("현장별 월집계 조회");
// One triple per name column for pShowNameColumns; 현장's widths are never zero here, while 외주 and
// 직종 carry zeros, as those levels depend on the grouping.
const NameWidths kNameWidths{{200, 200, 200}, {0, 100, 100}, {0, 0, 60}};

}  // namespace

TfrmNMIWMonView::TfrmNMIWMonView(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_yearMonth(new ui::YearMonthEdit(ui::globals().gsDate, this)),
      m_grouping(new GroupingBox(this)),
      m_model(new remote::DataSetModel(&m_set, this)),
      m_grid(new QTableView(this)),
      m_totalsPanel(
          new TotalsPanel(TotalsPanel::statementFields(QStringLiteral("국민보험")), this)) {
    setObjectName(QStringLiteral("frmNMIWMonView"));
    setWindowTitle(kCaption);
    m_set.setObjectName(QStringLiteral("cdsMonView"));
    m_grid->setObjectName(QStringLiteral("dbgMonView"));
    m_yearMonth->year()->setObjectName(QStringLiteral("spnYearS"));
    m_yearMonth->month()->setObjectName(QStringLiteral("spnMonS"));

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    // Off so that focusing a button does not make it the one Enter presses; 조회 stays the default
    // through setDefaultButton.
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_grouping);
    bar->addSpacing(8);
    bar->addWidget(m_yearMonth);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) bar->addWidget(b);

    std::vector<remote::ColumnSpec> columns = {
        {QStringLiteral("sname"),
         QStringLiteral("현장"),
         200,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         {},
         true,
         true},
        {QStringLiteral("cname"), QStringLiteral("외주"), 100},
        {QStringLiteral("oname"), QStringLiteral("직종"), 60}};
    for (const remote::ColumnSpec& c :
         sumColumns({QStringLiteral("wmin"), QStringLiteral("wmil"), QStringLiteral("wortotal"),
                     QStringLiteral("wmkum"), QStringLiteral("wmgab"), QStringLiteral("wmju"),
                     QStringLiteral("wmbkum"), QStringLiteral("wmykum"), QStringLiteral("wmgkum"),
                     QStringLiteral("gjtotal"), QStringLiteral("total")}))
        columns.push_back(c);
    ui::pBindGrid(m_grid, m_model, {});
    for (const remote::ColumnSpec& c : columns) m_model->addColumn(c);
    // Widths go by index, matching the order in which the model's columns were added.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        m_grid->setColumnWidth(c, columns[c].width);
    pSkyBlueCursor(m_grid);
    showNameColumns();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totalsPanel);

    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // A new month empties the grid and panel until the next 조회.
    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] { closeResult(); });
    connect(m_grouping, &GroupingBox::changed, this, [this] {
        closeResult();
        showNameColumns();
    });

    watchSets({&m_set});
    setDefaultButton(btnQuery);
    resize(sizeHint());
}

void TfrmNMIWMonView::closeResult() {
    m_set.close();
    m_totals.close();
    m_totalsPanel->clearTotals();
}

void TfrmNMIWMonView::showNameColumns() {
    // Column 0 is 현장, so the name columns start at the grid's first column; the fifth argument
    // keeps its default here.
    pShowNameColumns(m_grid, 0, m_grouping->grouping(), kNameWidths);
}

void TfrmNMIWMonView::load() {
    const QString yyyymm = m_yearMonth->yyyymm();
    // An incomplete yyyymm stops without a message and before anything is closed.
    if (yyyymm.size() != 6) return;
    const ui::SessionGlobals& g = ui::globals();
    closeResult();
    runGuarded(kMsgQueryFailed, [&] {
        m_store.openMonthView(m_set, g.gsMId, g.gsEcode, yyyymm, m_grouping->grouping());
        m_store.openMonthViewTotals(m_totals, g.gsMId, g.gsEcode, yyyymm);
    });
    showNameColumns();
    // A totals query that did not open leaves the panel clear while the rows can still show.
    if (m_totals.active()) m_totalsPanel->showTotals(m_totals);
    if (m_set.active()) {
        m_set.first();
        syncGrid(m_grid);
    }
}

QString TfrmNMIWMonView::exportExcel() {
    // The name carries the month from the edit; the predicate flags only column 0, 현장.
    return fsExportResult(m_grid, m_set,
                          QStringLiteral("현장별월집계조회를 EXCEL로 저장하시겠습니까?"),
                          QStringLiteral("현장별월집계조회_") + m_yearMonth->yyyymm(), kMsgSaveDone,
                          [](int column) { return column == 0; });
}

}  // namespace pomini::wages
