/*
 * Shows, for the site chosen in SitePicker and a chosen month, one row per worker with the
 * credited time of each week in columns bminsum1 to bminsum6. An optional panel lists the current
 * worker's days. load() fills the site list; queryWeeks computes the month's weeks with
 * core::monthWeeks, reads the rows through WeekTimeStore and rebinds the week columns with titles
 * from those weeks. m_weeks, the columns and the detail read all follow that last successful
 * query. Moving to another worker reloads the days while the panel is open. Choosing a site,
 * closing the site list or changing the month closes both tables.
 */
#include "monthly/nmib_week_time.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "common/excel_export.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "monthly/grid_colour.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("월별 주간 근무시간");
const QString kMsgQueryFailed = QStringLiteral("주간 근무시간 조회 실패");
// Five fixed columns (name, juno, site, contractor, job) come first, so week i sits at column 5 +
// i.
constexpr int kFirstWeekColumn = 5;
constexpr int kWeekWidth = 75;

// Takes characters 4–5 and 6–7 of each bound, which are the month and day when a bound is
// yyyyMMdd, giving a title such as "MM.dd~MM.dd".
QString weekTitle(const core::WeekRange& w) {
    const QString s = QString::fromStdString(w.start), e = QString::fromStdString(w.end);
    return s.mid(4, 2) + QLatin1Char('.') + s.mid(6, 2) + QLatin1Char('~') + e.mid(4, 2) +
           QLatin1Char('.') + e.mid(6, 2);
}

}  // namespace

TfrmNMIBWeekTime::TfrmNMIBWeekTime(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_picker(new ui::SitePicker(connection, this)),
      m_yearMonth(new ui::YearMonthEdit(ui::globals().gsDate, this)),
      m_cbSearch(new QComboBox(this)),
      m_edtSearch(new QLineEdit(this)),
      m_btnView(new QPushButton(QStringLiteral("세부보기"), this)),
      m_weekModel(new remote::DataSetModel(&m_weekSet, this)),
      m_dayModel(new remote::DataSetModel(&m_daySet, this)),
      m_dgWday(new QTableView(this)),
      m_dayGrid(new QTableView(this)),
      m_panel4(new QWidget(this)),
      m_lblWorker(new QLabel(m_panel4)) {
    setObjectName(QStringLiteral("frmNMIBWeekTime"));
    setWindowTitle(kCaption);
    m_picker->setObjectName(QStringLiteral("pnlSite"));
    m_weekSet.setObjectName(QStringLiteral("cdsWday"));
    m_daySet.setObjectName(QStringLiteral("cdsDay"));
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_btnView->setObjectName(QStringLiteral("btnView"));
    m_dgWday->setObjectName(QStringLiteral("dgWday"));
    m_dayGrid->setObjectName(QStringLiteral("dgDay"));
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    // Index 0 orders by name, index 1 by juno; applyOrder and openWeekly both read the index this
    // way.
    m_cbSearch->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    btnClose->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {btnQuery, m_btnView, btnExcel, btnClose}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_yearMonth);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("순서/검색"), this));
    bar->addWidget(m_cbSearch);
    bar->addWidget(m_edtSearch);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, m_btnView, btnExcel, btnClose}) bar->addWidget(b);

    // Only clicks on another row reposition m_weekSet, so clicking the current row does not move
    // the cursor.
    ui::pBindGrid(m_dgWday, m_weekModel, {}, [this](int row) {
        if (m_weekSet.recNo() != row) m_weekSet.setRecNo(row);
    });
    // m_weeks is still empty here, so count is 0 and all six week columns are bound untitled and
    // hidden.
    bindWeekColumns();
    hideWeekColumns();

    // The day list of one worker.
    auto* btnClose5 = new QPushButton(QStringLiteral("닫기"), m_panel4);
    btnClose5->setObjectName(QStringLiteral("Button5"));
    btnClose5->setAutoDefault(false);
    m_lblWorker->setObjectName(QStringLiteral("lblWorker"));
    m_lblWorker->setStyleSheet(QStringLiteral("font-weight: bold;"));
    ui::pBindGrid(m_dayGrid, m_dayModel,
                  {{QStringLiteral("pliwdnaly"), QStringLiteral("날짜"), 110, Qt::AlignCenter},
                   {QStringLiteral("pliwdintime"), QStringLiteral("출근시간"), 90, Qt::AlignCenter},
                   {QStringLiteral("plowdouttime"), QStringLiteral("퇴근시간"), 90, Qt::AlignCenter},
                   {QStringLiteral("gubun"), QStringLiteral("변경여부"), 60, Qt::AlignCenter},
                   {QStringLiteral("pliwdworkmin"), QStringLiteral("시간"), 50,
                    Qt::AlignRight | Qt::AlignVCenter}});
    m_dayGrid->setItemDelegateForColumn(1, new ColourDelegate(Qt::blue, m_dayGrid));
    m_dayGrid->setItemDelegateForColumn(2, new ColourDelegate(Qt::red, m_dayGrid));
    auto* detailHead = new QHBoxLayout;
    detailHead->addWidget(m_lblWorker);
    detailHead->addWidget(btnClose5);
    detailHead->addStretch(1);
    auto* detail = new QVBoxLayout(m_panel4);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addLayout(detailHead);
    detail->addWidget(m_dayGrid, 1);
    // The day panel starts hidden; "세부보기" opens it and the button hides itself while the panel is
    // shown.
    m_panel4->hide();

    // The day list goes under the weekly table, which keeps its full width.
    auto* tables = new QVBoxLayout;
    // Vertical stretch 3 to 2 gives the weekly table three fifths of the height when the day panel
    // is visible.
    tables->addWidget(m_dgWday, 3);
    tables->addWidget(m_panel4, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addLayout(tables, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_picker);
    layout->addLayout(right, 1);

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryWeeks(); });
    connect(m_btnView, &QPushButton::clicked, this, [this] { showDetail(); });
    connect(btnClose5, &QPushButton::clicked, this, [this] { hideDetail(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // A new site, or a closed site list, invalidates both tables and the open day list.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] {
        closeTables();
        hideDetail();
    });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] {
        closeTables();
        hideDetail();
    });
    // The week columns still carry the old month's titles, so they are hidden until the next query
    // rebinds them.
    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] {
        closeTables();
        hideWeekColumns();
    });
    // Before any query the order is applied later by queryWeeks, so only an open table is
    // re-sorted here.
    connect(m_cbSearch, &QComboBox::currentIndexChanged, this, [this] {
        if (m_weekSet.active()) applyOrder();
    });
    // Each keystroke positions the table with findNearest on the typed text; clearing the box
    // leaves the cursor where it is.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_weekSet.active() && !text.isEmpty()) m_weekSet.findNearest({text});
    });
    // While the day panel is open, every change of current worker triggers a new read of that
    // worker's days.
    connect(&m_weekSet, &remote::DataSet::currentChanged, this, [this] {
        if (m_panel4->isVisible()) loadDays();
    });

    setDefaultButton(btnQuery);
    resize(sizeHint());
    // The site list is queried as soon as the screen is built.
    load();
}

// A site-bound user has no site panel: the client is 1000 wide.
QSize TfrmNMIBWeekTime::sizeHint() const {
    return ui::globals().gHyunchk ? QSize(1000, 600) : QSize(1360, 600);
}

void TfrmNMIBWeekTime::load() { m_picker->query(); }

// Rebuilds every model column, the fixed five and then six week columns named bminsum1 to
// bminsum6, titled from m_weeks.
void TfrmNMIBWeekTime::bindWeekColumns() {
    // The juno column shows through the session's display mask.
    const QString mask = ui::junoDisplayMask();
    m_weekModel->clearColumns();
    const remote::ColumnSpec fixed[] = {
        {QStringLiteral("lname"), QStringLiteral("이름"), 70, Qt::AlignLeft | Qt::AlignVCenter, {},
         {}, true, true},
        {QStringLiteral("pliwdjuno"), QStringLiteral("주민등록번호"), 110, Qt::AlignCenter, {}, mask},
        {QStringLiteral("sname"), QStringLiteral("현장"), 100},
        {QStringLiteral("cname"), QStringLiteral("외주"), 100},
        {QStringLiteral("oname"), QStringLiteral("직종"), 80}};
    for (const remote::ColumnSpec& c : fixed) m_weekModel->addColumn(c);
    const int count = static_cast<int>(m_weeks.weeks.size());
    for (int i = 0; i < 6; ++i) {
        m_weekModel->addColumn({QStringLiteral("bminsum%1").arg(i + 1),
                                i < count ? weekTitle(m_weeks.weeks[i]) : QString(), kWeekWidth,
                                Qt::AlignRight | Qt::AlignVCenter});
    }
    // Column widths are copied from the specs to the view. Columns 2 to 4 are always hidden, and
    // any week column past the month's count is hidden too: with five weeks, only column 10
    // (bminsum6) is hidden.
    for (int c = 0; c < kFirstWeekColumn + 6; ++c) {
        m_dgWday->setColumnWidth(c, m_weekModel->columnSpecs()[c].width);
        const bool weekMissing = c >= kFirstWeekColumn && c - kFirstWeekColumn >= count;
        m_dgWday->setColumnHidden(c, (c >= 2 && c < kFirstWeekColumn) || weekMissing);
    }
}

// Hides columns 5 to 10 but leaves their titles; bindWeekColumns sets both again.
void TfrmNMIBWeekTime::hideWeekColumns() {
    for (int i = 0; i < 6; ++i) m_dgWday->setColumnHidden(kFirstWeekColumn + i, true);
}

void TfrmNMIBWeekTime::closeTables() {
    m_weekSet.close();
    m_daySet.close();
}

// The first field decides the order and the second breaks ties, e.g. workers with the same name
// are ordered by juno.
void TfrmNMIBWeekTime::applyOrder() {
    m_weekSet.setIndexFieldNames(m_cbSearch->currentIndex() == 1
                                     ? QStringLiteral("pliwdjuno;lname")
                                     : QStringLiteral("lname;pliwdjuno"));
    syncGrid(m_dgWday);
}

void TfrmNMIBWeekTime::queryWeeks() {
    const int year = m_yearMonth->year()->value();
    // A year below 1000 counts as not entered; the site list must also be open and hold at least
    // one site.
    if (year < 1000 || !m_picker->sites().active() || m_picker->sites().isEmpty()) {
        ui::fnMsgBox(kMsgAddSiteFirst, windowTitle());
        return;
    }
    const core::MonthWeeks weeks = core::monthWeeks(year, m_yearMonth->month()->value());
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_picker->scode();
    // A failed read says why and leaves the list and its week columns as they were.
    if (!runGuarded(kMsgQueryFailed, [&] {
            // The last argument tells the store whether juno order was chosen in cbSearch.
            m_store.openWeekly(m_weekSet, g.gsMId, g.gsEcode, scode, weeks,
                               m_cbSearch->currentIndex() == 1);
        })) {
        return;
    }
    // m_weeks changes only after a successful read, so the column titles and loadDays' date range
    // always match the table on screen.
    m_weeks = weeks;
    bindWeekColumns();
    applyOrder();
    m_weekSet.first();
    syncGrid(m_dgWday);
    // An open day panel is refreshed for the new first row.
    if (m_panel4->isVisible()) loadDays();
}

void TfrmNMIBWeekTime::showDetail() {
    m_panel4->show();
    m_btnView->hide();
    loadDays();
}

// The day rows are kept when the panel hides; the next showDetail reads them again.
void TfrmNMIBWeekTime::hideDetail() {
    m_panel4->hide();
    m_btnView->show();
}

// A closed or empty weekly table leaves no worker, so the day list and its label are cleared.
void TfrmNMIBWeekTime::loadDays() {
    if (!m_weekSet.active() || m_weekSet.isEmpty()) {
        m_daySet.close();
        m_lblWorker->clear();
        return;
    }
    const QString juno = m_weekSet.asString(QStringLiteral("pliwdjuno"));
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_picker->scode();
    // The worker's name goes with his days: a failed read keeps both as they were.
    if (!runGuarded(kMsgQueryFailed, [&] {
            // The days span vsDate1 to vsDate2 of the last successful query's weeks, not the month
            // currently shown in m_yearMonth.
            m_store.openDays(m_daySet, g.gsMId, g.gsEcode, scode, juno,
                             QString::fromStdString(m_weeks.vsDate1),
                             QString::fromStdString(m_weeks.vsDate2));
        })) {
        return;
    }
    m_lblWorker->setText(m_weekSet.asString(QStringLiteral("lname")) + QStringLiteral("  ") +
                         ui::fsJunoShown(juno));
}

// The suggested file name joins the month (yyyymm) and the site name.
void TfrmNMIBWeekTime::exportExcel() {
    if (!m_weekSet.active() || m_weekSet.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, windowTitle());
        return;
    }
    ui::fsSaveGridExcel(m_dgWday, QStringLiteral("월별주간근무시간을 EXCEL로 저장하시겠습니까?"),
                        QStringLiteral("월별주간근무시간_") + m_yearMonth->yyyymm() +
                            QLatin1Char('_') + m_picker->sname(),
                        kMsgSaveDone, true);
}

}  // namespace pomini::monthly
