/*
 * Implements the worker list used by the personal monthly screens. It owns the worker set, shows
 * it in a grid, reads it through PersonalStore, and signals the host screen whenever the current
 * worker changes. query() must run before the accessors return anything, since they answer empty
 * while the set is closed. filterToOwnSite trims a host's day rows to the user's site.
 */
#include "monthly/worker_panel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/globals.h"
#include "common/juno_mask.h"

namespace pomini::monthly {
namespace {

const QString kMsgWorkerFailed = QStringLiteral("근로자 조회 실패");

}  // namespace

WorkerPanel::WorkerPanel(remote::Connection& connection, ui::TfrmBaseScreen* screen)
    : QWidget(screen),
      m_store(connection),
      m_screen(screen),
      m_model(new remote::DataSetModel(&m_workers, this)),
      m_rbIng(new QRadioButton(QStringLiteral("진행"), this)),
      m_rbMagam(new QRadioButton(QStringLiteral("마감"), this)),
      m_rbAll(new QRadioButton(QStringLiteral("전체"), this)),
      m_cbSearch(new QComboBox(this)),
      m_edtSearch(new QLineEdit(this)),
      m_btnQuery(new QPushButton(QStringLiteral("조회"), this)),
      m_grid(new QTableView(this)) {
    setObjectName(QStringLiteral("pnlLabor"));
    m_workers.setObjectName(QStringLiteral("cdsLabor"));
    m_rbIng->setObjectName(QStringLiteral("rbIng"));
    m_rbMagam->setObjectName(QStringLiteral("rbMagam"));
    m_rbAll->setObjectName(QStringLiteral("rbAll"));
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_btnQuery->setObjectName(QStringLiteral("Button2"));
    // Without autoDefault off, Enter in the search box could press "조회" and reload the list.
    m_btnQuery->setAutoDefault(false);
    m_grid->setObjectName(QStringLiteral("dbgLabor"));
    m_cbSearch->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    m_rbIng->setChecked(true);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* rb : {m_rbIng, m_rbMagam, m_rbAll}) group->addButton(rb);

    const QString mask = ui::junoDisplayMask();
    // The number column uses the display mask read once at construction, and the row callback
    // moves the set only when the grid row differs from the current record.
    ui::pBindGrid(m_grid, m_model,
                  {{QStringLiteral("lname"), QStringLiteral("이름"), 70, Qt::AlignLeft | Qt::AlignVCenter,
                    {}, {}, true, true},
                   {QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 110, Qt::AlignCenter,
                    {}, mask},
                   {QStringLiteral("sname"), QStringLiteral("현장"), 110}},
                  [this](int row) {
                      if (m_workers.recNo() != row) m_workers.setRecNo(row);
                  });

    auto* radios = new QHBoxLayout;
    for (QRadioButton* rb : {m_rbIng, m_rbMagam, m_rbAll}) radios->addWidget(rb);
    radios->addStretch(1);
    radios->addWidget(m_btnQuery);
    auto* order = new QHBoxLayout;
    order->addWidget(new QLabel(QStringLiteral("순서/검색"), this));
    order->addWidget(m_cbSearch);
    order->addWidget(m_edtSearch, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(radios);
    v->addLayout(order);
    v->addWidget(m_grid, 1);

    connect(m_btnQuery, &QPushButton::clicked, this, [this] { query(); });
    for (QRadioButton* rb : {m_rbIng, m_rbMagam, m_rbAll}) {
        connect(rb, &QRadioButton::clicked, this, [this] { emit filterClicked(); });
    }
    // A reorder is applied only to an open set, so changing the combo before the first query does
    // nothing.
    connect(m_cbSearch, &QComboBox::currentIndexChanged, this, [this] {
        if (m_workers.active()) applyOrder();
    });
    // Each keystroke jumps to the nearest match in the current sort key. Clearing the box leaves
    // the position where it was.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_workers.active() || text.isEmpty()) return;
        m_workers.findNearest({text});
    });
    connect(&m_workers, &remote::DataSet::currentChanged, this, [this] { emit workerChanged(); });
}

// Any state other than "마감" or "전체" checked counts as in progress.
WorkerFilter WorkerPanel::filter() const {
    if (m_rbMagam->isChecked()) return WorkerFilter::Closed;
    if (m_rbAll->isChecked()) return WorkerFilter::All;
    return WorkerFilter::InProgress;
}

// Only item 1 orders by number; any other index, including none, orders by name.
WorkerOrder WorkerPanel::order() const {
    return m_cbSearch->currentIndex() == 1 ? WorkerOrder::ByJuno : WorkerOrder::ByName;
}

// The local sort keys match the server's order clause, so a reorder gives the same sequence as a
// fresh query.
void WorkerPanel::applyOrder() {
    m_workers.setIndexFieldNames(order() == WorkerOrder::ByJuno ? QStringLiteral("ljuno;lname")
                                                               : QStringLiteral("lname;ljuno"));
    ui::TfrmBaseScreen::syncGrid(m_grid);
}

bool WorkerPanel::query() {
    const ui::SessionGlobals& g = ui::globals();
    // A site-bound user (gHyunchk) passes his site code, which restricts the list; everyone else
    // passes an empty code and sees all sites.
    const bool ok = m_screen->runGuarded(kMsgWorkerFailed, [&] {
        m_store.openWorkers(m_workers, g.gsMId, g.gsEcode, filter(),
                            g.gHyunchk ? g.gsScode : QString(), order());
    });
    // A failed read leaves the list, the chosen worker and what the screen shows of him.
    if (!ok) return false;
    // The set is sorted before it is moved to its first row. workerChanged is then emitted
    // explicitly, so the host reloads for the new list's first worker.
    applyOrder();
    m_workers.first();
    ui::TfrmBaseScreen::syncGrid(m_grid);
    emit workerChanged();
    return true;
}

QString WorkerPanel::juno() const {
    return hasWorker() ? m_workers.asString(QStringLiteral("ljuno")) : QString();
}

QString WorkerPanel::name() const {
    return hasWorker() ? m_workers.asString(QStringLiteral("lname")) : QString();
}

QString WorkerPanel::siteName() const {
    return hasWorker() ? m_workers.asString(QStringLiteral("sname")) : QString();
}

void filterToOwnSite(remote::DataSet& days, bool everySite) {
    const QString scode = ui::globals().gsScode;
    // An empty site code or everySite clears the filter and shows every row, so the function also
    // undoes an earlier filter.
    if (!scode.isEmpty() && !everySite) {
        days.setFilter([scode](const remote::RowRef& row) {
            return row.asString(QStringLiteral("pliwdscode")) == scode;
        });
    } else {
        days.clearFilter();
    }
}

}  // namespace pomini::monthly
