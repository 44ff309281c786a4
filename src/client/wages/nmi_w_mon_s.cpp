/*
 * Builds the one-site month-range screen: a site picker on the left, and on the right the period
 * with the buttons, the grouping row, the month grid bound to m_set through m_model, and a totals
 * panel fed from m_totals. 조회 needs an open, non-empty site list, then opens through m_store the
 * chosen site's months over the range and the totals up to the range's end. A change to either
 * month edit, the grouping, the chosen site or the site list closes both sets and clears the
 * panel, so a shown result matches the inputs. The constructor's last step fills the site list.
 */
#include "wages/nmi_w_mon_s.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/msgbox.h"

namespace pomini::wages {
namespace {

const QString kCaption = QStringLiteral("현장 월별 집계 조회");
constexpr int kSiteBoundWidth = 1000;
constexpr int kSitePanelWidth = 330;
// Site column absent here: customer and trade as the grouping asks.
const NameWidths kNameWidths{{0, 0, 0}, {110, 110, 110}, {62, 62, 62}};

}  // namespace

TfrmNMIWMonS::TfrmNMIWMonS(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_picker(new ui::SitePicker(connection, this)),
      m_from(new ui::YearMonthEdit(ui::globals().gsDate, this)),
      m_to(new ui::YearMonthEdit(ui::globals().gsDate, this)),
      m_grouping(new GroupingBox(this)),
      m_model(new remote::DataSetModel(&m_set, this)),
      m_grid(new QTableView(this)),
      m_totalsPanel(
          new TotalsPanel(TotalsPanel::statementFields(QStringLiteral("국민연금")), this)) {
    setObjectName(QStringLiteral("frmNMIWMonS"));
    setWindowTitle(kCaption);
    m_picker->setObjectName(QStringLiteral("pnlSite"));
    m_set.setObjectName(QStringLiteral("cdsMonS"));
    m_grid->setObjectName(QStringLiteral("dbgMonS"));
    m_from->year()->setObjectName(QStringLiteral("spnYearS"));
    m_from->month()->setObjectName(QStringLiteral("spnMonS"));
    m_to->year()->setObjectName(QStringLiteral("spnYearE"));
    m_to->month()->setObjectName(QStringLiteral("spnMonE"));

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    // Off so that focusing a button does not make it the one Enter presses; setDefaultButton below
    // keeps 조회 as the default.
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) b->setAutoDefault(false);

    // Two rows, so that a site-bound user's 1000 wide window holds them.
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("조회기간"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("~"), this));
    bar->addWidget(m_to);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) bar->addWidget(b);
    auto* groupingRow = new QHBoxLayout;
    groupingRow->addWidget(m_grouping);
    groupingRow->addStretch(1);

    std::vector<remote::ColumnSpec> columns = {
        {QStringLiteral("yyyymm"), QStringLiteral("년월"), 70, Qt::AlignCenter, {}, {}, true, true},
        {QStringLiteral("cname"), QStringLiteral("외주"), 110},
        {QStringLiteral("oname"), QStringLiteral("직종"), 62}};
    for (const remote::ColumnSpec& c :
         sumColumns({QStringLiteral("wmil"), QStringLiteral("wmin"), QStringLiteral("wortotal"),
                     QStringLiteral("wmkum"), QStringLiteral("wmgab"), QStringLiteral("wmju"),
                     QStringLiteral("wmbkum"), QStringLiteral("wmykum"), QStringLiteral("wmgkum"),
                     QStringLiteral("gjtotal"), QStringLiteral("total")}))
        columns.push_back(c);
    ui::pBindGrid(m_grid, m_model, {});
    for (const remote::ColumnSpec& c : columns) m_model->addColumn(c);
    // Widths go by index, so they stay right only while the model's columns are added in the same
    // order as this list.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        m_grid->setColumnWidth(c, columns[c].width);
    pSkyBlueCursor(m_grid);
    // Column 0 is 년월, so the name columns handed to pShowNameColumns begin at column 1.
    showNameColumns();

    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addLayout(groupingRow);
    right->addWidget(m_grid, 1);
    right->addWidget(m_totalsPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_picker->setFixedWidth(kSitePanelWidth);
    layout->addWidget(m_picker);
    layout->addLayout(right, 1);

    connect(btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // Editing a month closes the result, so exportExcel can name the workbook from the edits as
    // they stand.
    for (ui::YearMonthEdit* m : {m_from, m_to})
        connect(m, &ui::YearMonthEdit::changed, this, [this] { closeResult(); });
    connect(m_grouping, &GroupingBox::changed, this, [this] {
        closeResult();
        showNameColumns();
    });
    // A new site, or a closed site list, leaves no rows of another site on screen.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { closeResult(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { closeResult(); });

    watchSets({&m_set});
    setDefaultButton(btnQuery);
    resize(sizeHint());
    load();
}

// A site-bound user has no site panel: the client is 1000 wide.
QSize TfrmNMIWMonS::sizeHint() const {
    // Example: with gHyunchk set the hint is 1000 x 560, otherwise 1330 x 560, leaving room for
    // the 330-wide picker.
    return ui::globals().gHyunchk ? QSize(kSiteBoundWidth, 560)
                                  : QSize(kSiteBoundWidth + kSitePanelWidth, 560);
}

void TfrmNMIWMonS::load() { m_picker->query(); }

void TfrmNMIWMonS::closeResult() {
    m_set.close();
    m_totals.close();
    m_totalsPanel->clearTotals();
}

void TfrmNMIWMonS::showNameColumns() {
    pShowNameColumns(m_grid, 1, m_grouping->grouping(), kNameWidths, false);
}

void TfrmNMIWMonS::query() {
    // Without an open, non-empty site list there is no site to query, so the query stops with
    // kMsgAddSiteFirst.
    if (!m_picker->sites().active() || m_picker->sites().isEmpty()) {
        ui::fnMsgBox(kMsgAddSiteFirst, kCaption);
        return;
    }
    const QString from = m_from->yyyymm();
    const QString to = m_to->yyyymm();
    // An incomplete yyyymm stops the query without a message.
    if (from.size() != 6 || to.size() != 6) return;
    // Both strings are six digits, so text order is date order: "202312" < "202401".
    if (from > to) {
        ui::fnMsgBox(kMsgCheckPeriod, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_picker->scode();
    // Cleared before opening, so a failed open leaves nothing of the last result.
    closeResult();
    runGuarded(kMsgQueryFailed, [&] {
        m_store.openSiteMonths(m_set, g.gsMId, g.gsEcode, scode, from, to, m_grouping->grouping());
        // The totals take only the range's end, as they run up to it rather than from the range's
        // start.
        m_store.openSiteMonthTotals(m_totals, g.gsMId, g.gsEcode, scode, to);
    });
    showNameColumns();
    // Each set is shown only if it opened, so when one open fails inside the guard the other part
    // can still show.
    if (m_totals.active()) m_totalsPanel->showTotals(m_totals);
    if (m_set.active()) {
        m_set.first();
        syncGrid(m_grid);
    }
}

QString TfrmNMIWMonS::exportExcel() {
    const QString from = m_from->yyyymm();
    const QString to = m_to->yyyymm();
    // The site and period in the name come from the inputs, which match the rows since any change
    // to them closes the result; the predicate flags only column 0, 년월.
    return fsExportResult(m_grid, m_set,
                          QStringLiteral("현장월별집계조회를 EXCEL로 저장하시겠습니까?"),
                          QStringLiteral("현장월별집계조회_") + from + QLatin1Char('_') + to +
                              QLatin1Char('_') + m_picker->sname(),
                          kMsgSaveDone, [](int column) { return column == 0; });
}

}  // namespace pomini::wages
