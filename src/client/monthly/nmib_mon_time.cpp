/*
 * Shows one worker's arrival and departure rows over a date period, read through PersonalStore
 * into m_daySet and shown in dgDay, with an Excel export of that grid. The worker panel and the
 * two date boxes supply load()'s arguments. Changing any of them closes m_daySet, so the grid
 * stays empty until the next "조회" and never shows rows from other criteria. After a successful
 * read, applySiteFilter passes cbHyun's state to filterToOwnSite on the rows already held.
 * showCorrected only hides or shows columns, so neither checkbox triggers a new read.
 */
#include "monthly/nmib_mon_time.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "common/edits.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "monthly/grid_colour.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("개인 월별 출/퇴근 시간");
const QString kMsgQueryFailed = QStringLiteral("출/퇴근 시간 조회 실패");
const QString kStatusSiteBound =
    QStringLiteral("타현장에서 출근을 찍은 경우 전체현장 내용보기를 체크하세요.     ");
const QString kDateFormat = QStringLiteral("yyyyMMdd");
// The corrected times and the working time (columns 5, 7 and 8) with their widths.
constexpr std::pair<int, int> kCorrectedColumns[] = {{5, 150}, {7, 150}, {8, 56}};

}  // namespace

TfrmNMIBMonTime::TfrmNMIBMonTime(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_workers(new WorkerPanel(connection, this)),
      m_timDate1(new ui::DateBox(this)),
      m_timDate2(new ui::DateBox(this)),
      m_cbHyun(new QCheckBox(QStringLiteral(" 전체 현장 내용보기(타현장 출근내용 모두 보기)"), this)),
      m_cbTime(new QCheckBox(QStringLiteral(" 수기(정정)시간보기"), this)),
      m_lblStatus(new QLabel(this)),
      m_dayModel(new remote::DataSetModel(&m_daySet, this)),
      m_dayGrid(new QTableView(this)) {
    setObjectName(QStringLiteral("frmNMIBMonTime"));
    setWindowTitle(kCaption);
    const ui::SessionGlobals& g = ui::globals();
    m_timDate1->setObjectName(QStringLiteral("timDate1"));
    m_timDate2->setObjectName(QStringLiteral("timDate2"));
    m_cbHyun->setObjectName(QStringLiteral("cbHyun"));
    m_cbTime->setObjectName(QStringLiteral("cbTime"));
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_daySet.setObjectName(QStringLiteral("cdsDay"));
    m_dayGrid->setObjectName(QStringLiteral("dgDay"));
    // gsDate is expected as yyyyMMdd; if it does not parse, the system date is used instead, so
    // the period always has a valid anchor.
    QDate today = QDate::fromString(g.gsDate, kDateFormat);
    if (!today.isValid()) today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    for (QDateEdit* d : {m_timDate1, m_timDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_timDate1->setDate(first);
    // The default period is the anchor's whole month: the 1st up to the day before the 1st of the
    // next month, so a 30-day month ends on the 30th and February ends on its 28th or 29th.
    m_timDate2->setDate(first.addMonths(1).addDays(-1));

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    QPushButton* btnClose = makeCloseButton(this);
    btnClose->setObjectName(QStringLiteral("Button3"));
    // With auto-default off, Enter goes only to the query button set by setDefaultButton below,
    // not to whichever button has focus.
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) b->setAutoDefault(false);

    // Grid column order matters to the index-based code: 0 date, 1 site, 2 contractor, 3 job, 4
    // arrival, 5 arrival corrected, 6 departure, 7 departure corrected, 8 working minutes.
    ui::pBindGrid(
        m_dayGrid, m_dayModel,
        {{QStringLiteral("pliwdnal"), QStringLiteral("날짜"), 80, Qt::AlignCenter, {},
          QStringLiteral("!9999-99-99;0;_")},
         {QStringLiteral("sname"), QStringLiteral("현장"), 100},
         {QStringLiteral("cname"), QStringLiteral("외주"), 90},
         {QStringLiteral("oname"), QStringLiteral("직종"), 60},
         {QStringLiteral("pliwdintime"), QStringLiteral("출근시간"), 130, Qt::AlignCenter},
         {QStringLiteral("pliwdintimedir"), QStringLiteral("출근시간(정정)"), 150, Qt::AlignCenter},
         {QStringLiteral("plowdouttime"), QStringLiteral("퇴근시간"), 130, Qt::AlignCenter},
         {QStringLiteral("plowdouttimedir"), QStringLiteral("퇴근시간(정정)"), 150, Qt::AlignCenter},
         {QStringLiteral("pliwdworkmin"), QStringLiteral("근무시간"), 56,
          Qt::AlignRight | Qt::AlignVCenter}});
    // Raw arrival (column 4) is drawn blue and raw departure (column 6) red; the corrected columns
    // keep the default colour.
    m_dayGrid->setItemDelegateForColumn(4, new ColourDelegate(Qt::blue, m_dayGrid));
    m_dayGrid->setItemDelegateForColumn(6, new ColourDelegate(Qt::red, m_dayGrid));
    // Called once here so that columns 5, 7 and 8 start hidden while cbTime is still unchecked.
    showCorrected();

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("작업기간"), this));
    bar->addWidget(m_timDate1);
    bar->addWidget(new QLabel(QStringLiteral("~"), this));
    bar->addWidget(m_timDate2);
    bar->addStretch(1);
    for (QPushButton* b : {btnQuery, btnExcel, btnClose}) bar->addWidget(b);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_cbHyun);
    checks->addWidget(m_cbTime);
    checks->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addLayout(checks);
    right->addWidget(m_dayGrid, 1);
    auto* panels = new QHBoxLayout;
    m_workers->setFixedWidth(310);
    panels->addWidget(m_workers);
    panels->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(panels, 1);
    layout->addWidget(m_lblStatus);
    m_lblStatus->setFrameShape(QFrame::StyledPanel);

    // The all-sites checkbox and its hint appear only for a user bound to a site (gsScode set).
    // Otherwise the box stays hidden and unchecked, and applySiteFilter always passes false.
    m_cbHyun->setVisible(!g.gsScode.isEmpty());
    if (!g.gsScode.isEmpty()) m_lblStatus->setText(kStatusSiteBound);

    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    // Closing the set, rather than re-reading it, means a new worker or period shows nothing until
    // "조회" is pressed again.
    connect(m_workers, &WorkerPanel::workerChanged, this, [this] { m_daySet.close(); });
    for (QDateEdit* d : {m_timDate1, m_timDate2}) {
        connect(d, &QDateEdit::dateChanged, this, [this] { m_daySet.close(); });
    }
    // Toggling re-filters the rows already read; no server call is made.
    connect(m_cbHyun, &QCheckBox::toggled, this, [this] { applySiteFilter(); });
    connect(m_cbTime, &QCheckBox::toggled, this, [this] { showCorrected(); });
    setDefaultButton(btnQuery);
    resize(sizeHint());
}

QSize TfrmNMIBMonTime::sizeHint() const { return {1280, 620}; }

// Each corrected column is hidden when cbTime is off. When the column is shown again, its fixed
// width from kCorrectedColumns is set again.
void TfrmNMIBMonTime::showCorrected() {
    const bool on = m_cbTime->isChecked();
    for (const auto& [column, width] : kCorrectedColumns) {
        m_dayGrid->setColumnHidden(column, !on);
        if (on) m_dayGrid->setColumnWidth(column, width);
    }
}

void TfrmNMIBMonTime::applySiteFilter() {
    // Before the first read, or after a worker or date change has closed the set, there is nothing
    // to filter.
    if (!m_daySet.active()) return;
    filterToOwnSite(m_daySet, m_cbHyun->isChecked());
    // After the filter changes the visible rows, the cursor goes back to the first row and the
    // grid is redrawn to match.
    m_daySet.first();
    syncGrid(m_dayGrid);
}

void TfrmNMIBMonTime::load() {
    if (!m_workers->hasWorker()) {
        ui::fnMsgBox(kMsgQueryWorkersFirst, windowTitle());
        return;
    }
    // Equal dates are allowed and query a single day; only a reversed period is refused.
    if (m_timDate1->date() > m_timDate2->date()) {
        ui::fnMsgBox(kMsgCheckPeriod, windowTitle());
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString juno = m_workers->juno();
    // Both bounds go to the store as yyyyMMdd strings, the same format the anchor date was parsed
    // from.
    const QString from = m_timDate1->date().toString(kDateFormat);
    const QString to = m_timDate2->date().toString(kDateFormat);
    // A failed read says why and leaves the day list as it was.
    if (runGuarded(kMsgQueryFailed, [&] {
            m_store.openTimes(m_daySet, g.gsMId, g.gsEcode, juno, from, to);
        })) {
        // Filtering runs only after a successful read, so a failure leaves the earlier rows and
        // their filter as they were.
        applySiteFilter();
    }
}

void TfrmNMIBMonTime::exportExcel() {
    // Export is refused both before any read and when the period returned no rows.
    if (!m_daySet.active() || m_daySet.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, windowTitle());
        return;
    }
    // The suggested file name joins the worker's name with both period bounds in yyyyMMdd.
    ui::fsSaveGridExcel(m_dayGrid, QStringLiteral("근로자출퇴근시간을 EXCEL 로 저장하시겠습니까?"),
                        QStringLiteral("근로자출퇴근시간_") + m_workers->name() + QLatin1Char('_') +
                            m_timDate1->date().toString(kDateFormat) + QLatin1Char('_') +
                            m_timDate2->date().toString(kDateFormat),
                        kMsgSaveDone, true);
}

}  // namespace pomini::monthly
