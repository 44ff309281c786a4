/*
 * Builds the daily arrival and departure status screen: a site picker beside a bar with the work
 * date, the query and export buttons, an order combo with a search box, and a grid bound to m_list
 * through m_model. A query needs a chosen site; it runs m_query for that date, site and order
 * inside runGuarded, writes the row count to the status label, then sorts and moves to the first
 * row. Choosing a site, closing the picker list or changing the date closes the list and clears
 * the status, so rows of an earlier site or date are not left on screen. The order combo and the
 * search box act only while the list is open.
 */
#include "daily/nmib_wday_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"

namespace pomini::daily {
namespace {

const QString kCaption = QStringLiteral("일일 출/퇴근 현황");
const QString kMsgQueryFailed = QStringLiteral("일일 출/퇴근 현황 조회 실패");

// Auto-default is turned off so that a focused button does not take over Enter from the screen's
// default button, which is set to "조회".
QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The count is right-aligned in a field of five: 12 gives " 현장 출근인원:" + "   12" + "명  ". A count
// longer than five digits is not cut; the text just grows wider.
QString fsArrivedCount(int count) {
    return QStringLiteral(" 현장 출근인원:") + QStringLiteral("%1").arg(count, 5) +
           QStringLiteral("명  ");
}

TfrmNMIBWDayState::TfrmNMIBWDayState(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_query(connection, ui::globals().gsMId, ui::globals().gsEcode, ui::globals().gsUser),
      m_picker(new ui::SitePicker(connection, this)),
      m_dtpDate(new ui::DateBox(this)),
      m_cbOrder(new QComboBox(this)),
      m_edtSearch(new QLineEdit(this)),
      m_model(new remote::DataSetModel(&m_list, this)),
      m_grid(new QTableView(this)),
      m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("frmNMIBWDayState"));
    setWindowTitle(kCaption);
    const ui::SessionGlobals& g = ui::globals();
    m_picker->setObjectName(QStringLiteral("pnlSite"));
    m_list.setObjectName(QStringLiteral("cdsList"));
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dtpDate->setCalendarPopup(true);
    m_dtpDate->setDate(QDate::fromString(g.gsDate, QStringLiteral("yyyyMMdd")));
    m_cbOrder->setObjectName(QStringLiteral("cbOrder"));
    m_cbOrder->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_grid->setObjectName(QStringLiteral("dbgList"));
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto* btnQuery = button(QStringLiteral("조회"), QStringLiteral("btnQuery"), this);
    auto* btnExcel = button(QStringLiteral("엑셀저장"), QStringLiteral("btnExcel"), this);
    QPushButton* btnClose = makeCloseButton(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("작업일자"), this));
    bar->addWidget(m_dtpDate);
    bar->addWidget(btnQuery);
    bar->addStretch(1);
    bar->addWidget(btnExcel);
    bar->addWidget(btnClose);
    auto* orderBar = new QHBoxLayout;
    orderBar->addWidget(m_cbOrder);
    orderBar->addWidget(new QLabel(QStringLiteral("검  색"), this));
    orderBar->addWidget(m_edtSearch);
    orderBar->addStretch(1);

    const Qt::Alignment centre = Qt::AlignCenter;
    // Columns are the name, the masked resident number, the two text columns and the two times.
    // The callback moves m_list to the row picked in the grid, and compares first so that a click
    // on the current row does not reposition the data set.
    ui::pBindGrid(m_grid, m_model,
                  {{QStringLiteral("lname"), QStringLiteral("이름"), 80,
                    Qt::AlignLeft | Qt::AlignVCenter, {}, {}, true, true},
                   {QStringLiteral("pliwdjuno"), QStringLiteral("주민등록번호"), 110, centre, {},
                    ui::junoDisplayMask()},
                   {QStringLiteral("cname"), QStringLiteral("외주"), 100},
                   {QStringLiteral("oname"), QStringLiteral("직종"), 80},
                   {QStringLiteral("pliwdintime"), QStringLiteral("출근시간"), 140, centre},
                   {QStringLiteral("plowdouttime"), QStringLiteral("퇴근시간"), 140, centre}},
                  [this](int row) {
                      if (m_list.recNo() != row) m_list.setRecNo(row);
                  });

    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addLayout(orderBar);
    right->addWidget(m_grid, 1);
    right->addWidget(m_status);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_picker);
    layout->addLayout(right, 1);

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryDay(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { closeList(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { closeList(); });
    connect(m_dtpDate, &QDateEdit::dateChanged, this, [this] { closeList(); });
    // Changing the order only re-sorts the rows already fetched. It does not run the query again,
    // and before the first query it does nothing.
    connect(m_cbOrder, &QComboBox::currentIndexChanged, this, [this] {
        if (m_list.active()) applyOrder();
    });
    // Empty text is skipped, so clearing the box leaves the current row where it is. Otherwise the
    // data set moves to the nearest match and the grid follows.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_list.active() && !text.isEmpty()) {
            m_list.findNearest({text});
            syncGrid(m_grid);
        }
    });

    setDefaultButton(btnQuery);
    resize(sizeHint());
    // The picker's site list is queried only after every widget and connection exists, so a signal
    // from the picker can safely reach closeList.
    load();
}

// A site-bound user has no site panel: the window is 700 wide.
QSize TfrmNMIBWDayState::sizeHint() const {
    return ui::globals().gHyunchk ? QSize(700, 600) : QSize(1100, 600);
}

QString TfrmNMIBWDayState::workDate() const {
    return m_dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
}

void TfrmNMIBWDayState::load() { m_picker->query(); }

void TfrmNMIBWDayState::closeList() {
    m_list.close();
    m_status->clear();
}

// The search text is cleared because it was typed against the old order. Combo index 1 sorts by
// number and any other index sorts by name. The list then returns to its first row.
void TfrmNMIBWDayState::applyOrder() {
    m_edtSearch->clear();
    m_edtSearch->setFocus();
    m_list.setIndexFieldNames(
        fsDayOrderFields(m_cbOrder->currentIndex() == 1 ? DayOrder::ByNumber : DayOrder::ByName));
    m_list.first();
    syncGrid(m_grid);
}

// Without a site the screen shows a message and keeps whatever list it already had. The order is
// passed to the query and applied again afterwards by applyOrder.
void TfrmNMIBWDayState::queryDay() {
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(QStringLiteral("현장을 선택하세요."), kCaption);
        return;
    }
    const DayOrder order = m_cbOrder->currentIndex() == 1 ? DayOrder::ByNumber : DayOrder::ByName;
    const QString date = workDate();
    // If the query fails, runGuarded returns false and the status text and order are left
    // untouched.
    if (!runGuarded(kMsgQueryFailed, [&] { m_query.run(m_list, date, scode, order); })) return;
    m_status->setText(fsArrivedCount(m_list.recordCount()));
    applyOrder();
}

// Export needs an open, non-empty list. The file name is "일일출퇴근현황_" followed by the yyyyMMdd work
// date, an underscore and the picker's site name.
void TfrmNMIBWDayState::exportExcel() {
    if (!m_list.active()) {
        ui::fnMsgBox(kMsgExportAfterQuery, kCaption);
        return;
    }
    if (m_list.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToSave, kCaption);
        return;
    }
    ui::fsSaveGridExcel(m_grid, QStringLiteral("일일출퇴근현황을 EXCEL 로 저장하시겠습니까?"),
                        QStringLiteral("일일출퇴근현황_") + workDate() + QLatin1Char('_') +
                            m_picker->sname(),
                        QStringLiteral("저장이 완료 되었습니다"));
}

}  // namespace pomini::daily
