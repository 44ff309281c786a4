/*
 * The monthly attendance screen. A site picker sits on the left; the year-month edit, the order
 * box and the buttons sit on top; the grid fills the middle and the headcount line sits below. A
 * change of site or month closes the sheet, and a change of month also rebuilds the day heads from
 * the holiday calendar. The query button reads the chosen site's month through MonthSheetStore
 * into m_sheet, which MonthSheetModel shows. The Excel export and the print take m_sheet together
 * with m_heads. Because a month change closes the sheet, these two stay in step.
 */
#include "monthly/nmi_b_mon.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/edits.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/holiday_store.h"
#include "common/msgbox.h"
#include "monthly/month_sheet_book.h"
#include "monthly/nmq_b_mon.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("월별 출/퇴근 관리");
// The screen's width with the site panel hidden. The panel adds 322 more.
constexpr int kSiteBoundWidth = 1142;
// A day column is 27 pixels wide. A row of 34 pixels holds the two time lines.
constexpr int kDayWidth = 27;
constexpr int kRowHeight = 34;

}  // namespace

TfrmNMIBMon::TfrmNMIBMon(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_connection(connection),
      m_model(new MonthSheetModel(&m_sheet, this)),
      m_picker(new ui::SitePicker(connection, this)) {
    setObjectName(QStringLiteral("frmNMIBMon"));
    setWindowTitle(kCaption);
    m_sheet.setObjectName(QStringLiteral("cdsNmiMon"));

    m_pnlLeft = new QWidget(this);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(m_pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(ui::headingLabel(QStringLiteral("현장선택"), m_pnlLeft));
    left->addWidget(m_picker, 1);
    m_picker->setParent(m_pnlLeft);
    // A new site, or a closed list, closes the sheet, so the grid never shows a month from another
    // site.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { closeSheet(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { closeSheet(); });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_grid->setHorizontalHeader(new MonthSheetHeader(m_grid));
    m_grid->setItemDelegate(new MonthSheetDelegate(m_grid));
    QFont gridFont = m_grid->font();
    gridFont.setPointSizeF(8.5);
    m_grid->setFont(gridFont);
    // Binds the four worker columns. The row callback moves the set's current record to the grid's
    // row, but only when they differ.
    ui::pBindGrid(
        m_grid, m_model,
        {{QStringLiteral("lname"), QStringLiteral("이름"), 56, Qt::AlignCenter},
         {QStringLiteral("pliwdjuno"), QStringLiteral("주민등록번호"), 102, Qt::AlignCenter},
         {QStringLiteral("cname"), QStringLiteral("외주"), 56, Qt::AlignCenter},
         {QStringLiteral("oname"), QStringLiteral("직종"), 50, Qt::AlignCenter}},
        [this](int row) {
            if (m_sheet.recNo() != row) m_sheet.setRecNo(row);
        });
    // Adds 31 day columns without captions. The model answers them by column position through
    // dayOf, not through these field names.
    for (int d = 1; d <= 31; ++d) {
        m_model->addColumn({QStringLiteral("in%1").arg(d), QString(), kDayWidth, Qt::AlignCenter});
    }
    // Fixes each column at the width of its spec: the four worker widths, then 31 × 27 pixels.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_grid->setColumnWidth(c, m_model->columnSpecs()[c].width);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Makes scrolling move by whole workers.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Filters both the viewport and the grid, so eventFilter sees wheel events before the view
    // scrolls.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("stbStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setStyleSheet(QStringLiteral("padding: 3px;"));

    auto* right = new QVBoxLayout;
    right->addWidget(buildTop());
    right->addWidget(m_grid, 1);
    auto* panels = new QHBoxLayout;
    panels->addWidget(m_pnlLeft);
    panels->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(panels, 1);
    layout->addWidget(m_status);

    watchSets({&m_sheet});
    setDefaultButton(m_btnQuery);
    // Builds the heads before any query, so the empty grid already shows the month's captions.
    rebuildDayHeads();
    // When gHyunchk is set the site panel is hidden, and sizeHint narrows by the same amount.
    if (ui::globals().gHyunchk) m_pnlLeft->hide();
    resize(sizeHint());
    m_picker->query();
}

QSize TfrmNMIBMon::sizeHint() const {
    // 1142 pixels with the panel hidden, 1464 with it.
    const int width = ui::globals().gHyunchk ? kSiteBoundWidth : kSiteBoundWidth + 322;
    return {width, 640};
}

QWidget* TfrmNMIBMon::buildTop() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    m_yearMonth = new ui::YearMonthEdit(ui::globals().gsDate, top);
    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] {
        closeSheet();
        rebuildDayHeads();
    });
    m_cbSearch = new QComboBox(top);
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_cbSearch->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    // Re-sorts the open set without reading it again.
    connect(m_cbSearch, &QComboBox::currentIndexChanged, this, [this] { resort(); });
    m_btnQuery = new QPushButton(QStringLiteral("조회"), top);
    m_btnQuery->setObjectName(QStringLiteral("Button1"));
    m_btnExcel = new QPushButton(QStringLiteral("엑셀저장"), top);
    m_btnExcel->setObjectName(QStringLiteral("btnExcel"));
    m_btnPrint = new QPushButton(QStringLiteral("프린트"), top);
    m_btnPrint->setObjectName(QStringLiteral("btnPrt"));
    QPushButton* close = makeCloseButton(top);
    close->setObjectName(QStringLiteral("Button3"));
    connect(m_btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { print(); });

    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_yearMonth);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("순  서"), top));
    row->addWidget(m_cbSearch);
    row->addStretch(1);
    for (QPushButton* b : {m_btnQuery, m_btnExcel, m_btnPrint, close}) {
        // Stops each top button from becoming the default on focus, so Enter keeps going to the
        // query button.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return top;
}

void TfrmNMIBMon::load() { m_picker->query(); }

SheetOrder TfrmNMIBMon::order() const {
    // Index 1 is the number order; any other index orders by name.
    return m_cbSearch->currentIndex() == 1 ? SheetOrder::ByNumber : SheetOrder::ByName;
}

void TfrmNMIBMon::closeSheet() {
    // Closing the sheet also clears the headcount line, which described the sheet that was closed.
    m_sheet.close();
    m_status->clear();
}

void TfrmNMIBMon::rebuildDayHeads() {
    const QString yyyymm = m_yearMonth->yyyymm();
    QString flags;
    bool hasRow = false;
    // A calendar that could not be read is said so and marks no day as a
    // holiday: without it nobody knows which are.
    if (!runGuarded(kMsgCalendarFailed, [&] {
            // readMonth tells whether the calendar has a row for the month, and fills `flags` with
            // it.
            hasRow = ui::HolidayStore(m_connection).readMonth(ui::globals().gsMId, yyyymm, flags);
        }, kCaption)) {
        // Stands in a row of 31 "0"s, so no day is red, not even a Sunday. Unflagged Saturdays are
        // still tinted blue.
        hasRow = true;
        flags = QString(31, QLatin1Char('0'));
    }
    m_heads = fsDayHeads(yyyymm, hasRow, flags);
    m_model->setDayHeads(m_heads);
}

void TfrmNMIBMon::resort() {
    // A closed set has nothing to sort. The next query takes its order from the box.
    if (!m_sheet.active()) return;
    // Uses the same keys as the query's order by, so changing the box gives the order a fresh
    // query would.
    m_sheet.setIndexFieldNames(order() == SheetOrder::ByNumber ? QStringLiteral("pliwdjuno;lname")
                                                               : QStringLiteral("lname;pliwdjuno"));
}

void TfrmNMIBMon::query() {
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(kMsgAddSiteFirst, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    // A failed read says why and leaves the sheet as it was.
    if (!runGuarded(kMsgSheetFailed, [&] {
            m_store.openSheet(m_sheet, g.gsMId, g.gsEcode, scode, m_yearMonth->yyyymm(), order());
        })) {
        return;
    }
    // Sets the set's client-side order to match the box.
    resort();
    m_sheet.first();
    // The count is of sheet rows. A worker listed once per remark or arrival number is counted
    // once for each row.
    m_status->setText(fsHeadcountText(m_sheet.recordCount()));
    m_grid->setFocus();
}

QString TfrmNMIBMon::excelPath() const {
    return ui::fsExcelPath(fsMonthSheetFileBase(m_yearMonth->yyyymm(), m_picker->sname()));
}

void TfrmNMIBMon::exportExcel() {
    if (!m_sheet.active()) {
        ui::fnMsgBox(ui::kMsgQueryFirst, kCaption);
        return;
    }
    // A query that found no workers opens an empty set, which has nothing to save.
    if (m_sheet.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToSave, kCaption);
        return;
    }
    const QString path = excelPath();
    if (!ui::fbAskExcelSave(kAskMonthSheetExcel, path)) return;
    // The progress bar is looked up by name in the top window. Without one, progress reports do
    // nothing.
    auto* bar = window()->findChild<QProgressBar*>(QStringLiteral("prsbWork"));
    auto progress = [bar](int done, int total) {
        if (!bar) return;
        bar->setMaximum(total);
        bar->setValue(done);
    };
    QString error;
    const bool written = fbWriteMonthSheetBook(path, m_sheet, m_heads, progress, &error);
    // Empties the bar once writing ends, whether or not it succeeded.
    if (bar) bar->setValue(0);
    // On failure the message shown is the writer's error text.
    ui::fnMsgBox(written ? kMsgSaved : error, kCaption);
}

TfrmNMQBMon TfrmNMIBMon::report() const {
    return TfrmNMQBMon(m_sheet, m_heads, m_picker->sname(), m_yearMonth->yyyymm());
}

void TfrmNMIBMon::print() {
    // Printing needs an open sheet with at least one worker.
    if (!m_sheet.active() || m_sheet.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, kCaption);
        return;
    }
    if (!ui::fbAsk(kAskPrint, kCaptionPrint)) return;
    report().preview(this);
}

bool TfrmNMIBMon::eventFilter(QObject* watched, QEvent* event) {
    // One notch of the wheel moves one worker: towards the user the next one.
    if (event->type() == QEvent::Wheel && (watched == m_grid->viewport() || watched == m_grid)) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (m_sheet.active() && delta != 0) {
            // A negative vertical delta, the wheel turned towards the user, moves to the next
            // worker. Any event with a nonzero delta moves one record, whatever its size.
            if (delta < 0) {
                m_sheet.next();
            } else {
                m_sheet.prior();
            }
        }
        // The event is taken even when the set is closed, so the grid never scrolls by the wheel
        // on its own.
        wheel->accept();
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::monthly
