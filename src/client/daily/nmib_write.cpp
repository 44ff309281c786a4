/*
 * Shows one site's workers for a work date in a grid and lets the user correct a row's arrival and
 * departure times. The "조회" button fills the shared list through the day query, which also sorts
 * it, and the grid and search box follow the list's current row. "시간변경" opens a draggable panel
 * over the window that mirrors the current row, and disables the top bar and site picker until it
 * is closed. "저장" checks both sides and hands one correction to the store. It then queries the day
 * again and goes back to the same worker, so the grid shows the minutes the store worked out
 * again.
 */
#include "daily/nmib_write.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "daily/correction_rules.h"

namespace pomini::daily {
namespace {

const QString kCaption = QStringLiteral("일일 근무시간 관리");
const QString kStatusText =
    QStringLiteral("  정정시간이 있으면 정정시간을 반영하여 근무시간을 계산합니다.");
const QString kMsgQueryFailed = QStringLiteral("일일 근무시간 조회 실패");
const QString kMsgSaveFailed = QStringLiteral("출/퇴근시간(정정) 저장 실패");
// Qt input mask for the two clock boxes: digits around a colon, with blanks shown as underscores;
// a box left blank is handled separately by fbClockEmpty.
const QString kClockMask = QStringLiteral("90:00;_");
const QString kDateShown = QStringLiteral("yyyy-MM-dd");
// Times as the correction boxes take them: to the minute.
const QString kTimeShown = QStringLiteral("yyyy-mm-dd hh:nn");

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The date box's choice for a correction: the work date, or the other day.
void showMoment(const QVariant& value, const QDate& workDate, QComboBox* date, QLineEdit* clock,
                int workDateIndex) {
    if (value.isNull() || !value.toDateTime().isValid()) {
        date->setCurrentIndex(-1);
        clock->clear();
        return;
    }
    const QDateTime at = value.toDateTime();
    date->setCurrentIndex(at.date() == workDate ? workDateIndex : 1 - workDateIndex);
    clock->setText(at.toString(QStringLiteral("HH:mm")));
}

}  // namespace

// Records the press point in the panel's own coordinates, so a drag keeps the same spot of the
// panel under the cursor.
void MovablePanel::mousePressEvent(QMouseEvent* event) {
    m_grab = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void MovablePanel::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Maps the cursor back to the parent and subtracts the grab point, which gives the panel's
        // new top-left corner.
        QPoint to = mapToParent(event->position().toPoint() - m_grab);
        if (parentWidget()) {
            const QRect room = parentWidget()->rect();
            // The std::max(0, ...) keeps clamp's upper bound at or above its lower bound when the
            // panel is larger than the parent. Example: parent 1000 wide and panel 400 wide gives
            // x in 0..600; a panel 1200 wide stays at x 0.
            to.setX(std::clamp(to.x(), 0, std::max(0, room.width() - width())));
            to.setY(std::clamp(to.y(), 0, std::max(0, room.height() - height())));
        }
        move(to);
    }
    QFrame::mouseMoveEvent(event);
}

TfrmNMIBWrite::TfrmNMIBWrite(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_connection(connection),
      m_query(connection, ui::globals().gsMId, ui::globals().gsEcode, ui::globals().gsUser),
      m_store(connection, m_query.times()),
      m_picker(new ui::SitePicker(connection, this)),
      m_topBar(new QWidget(this)),
      m_dtpDate(new ui::DateBox(m_topBar)),
      m_edtScode(new QLineEdit(m_topBar)),
      m_btnChange(button(QStringLiteral("시간변경"), QStringLiteral("btnChange"), m_topBar)),
      m_cbOrder(new QComboBox(m_topBar)),
      m_edtSearch(new QLineEdit(m_topBar)),
      m_model(new remote::DataSetModel(&m_list, this)),
      m_grid(new QTableView(this)),
      m_status(new QLabel(kStatusText, this)),
      m_panel(new MovablePanel(this)),
      m_lblWorker(new QLabel(m_panel)),
      m_cbInDate(new QComboBox(m_panel)),
      m_cbOutDate(new QComboBox(m_panel)),
      m_edtInTime(new QLineEdit(m_panel)),
      m_edtOutTime(new QLineEdit(m_panel)),
      m_btnClearIn(button(QStringLiteral("X"), QStringLiteral("btnClearIn"), m_panel)),
      m_btnClearOut(button(QStringLiteral("X"), QStringLiteral("btnClearOut"), m_panel)) {
    setObjectName(QStringLiteral("frmNMIBWrite"));
    setWindowTitle(kCaption);
    const ui::SessionGlobals& g = ui::globals();
    m_picker->setObjectName(QStringLiteral("pnlSite"));
    m_list.setObjectName(QStringLiteral("cdsList"));
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_dtpDate->setDisplayFormat(kDateShown);
    m_dtpDate->setCalendarPopup(true);
    // The session date is stored as yyyyMMdd; a string that does not parse gives an invalid QDate
    // in the box.
    m_dtpDate->setDate(QDate::fromString(g.gsDate, QStringLiteral("yyyyMMdd")));
    m_edtScode->setObjectName(QStringLiteral("edtScode"));
    m_edtScode->setReadOnly(true);
    m_edtScode->setMaximumWidth(160);
    m_cbOrder->setObjectName(QStringLiteral("cbOrder"));
    m_cbOrder->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_grid->setObjectName(QStringLiteral("dbgList"));
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto* btnQuery = button(QStringLiteral("조회"), QStringLiteral("btnQuery"), m_topBar);
    auto* btnExcel = button(QStringLiteral("엑셀저장"), QStringLiteral("btnExcel"), m_topBar);
    QPushButton* btnClose = makeCloseButton(m_topBar);
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("현장"), m_topBar));
    bar->addWidget(m_edtScode);
    bar->addWidget(new QLabel(QStringLiteral("작업일자"), m_topBar));
    bar->addWidget(m_dtpDate);
    bar->addWidget(btnQuery);
    bar->addWidget(m_btnChange);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("순  서"), m_topBar));
    bar->addWidget(m_cbOrder);
    bar->addWidget(m_edtSearch);
    bar->addStretch(1);
    bar->addWidget(btnExcel);
    bar->addWidget(btnClose);

    const QString mask = ui::junoDisplayMask();
    const Qt::Alignment centre = Qt::AlignCenter;
    // The column keys are the dataset's field names. The clock columns use kTimeShown and the
    // number column uses the session's display mask.
    ui::pBindGrid(m_grid, m_model,
                  {{QStringLiteral("lname"), QStringLiteral("이름"), 70,
                    Qt::AlignLeft | Qt::AlignVCenter, {}, {}, true, true},
                   {QStringLiteral("pliwdjuno"), QStringLiteral("주민등록번호"), 110, centre, {},
                    mask},
                   {QStringLiteral("cname"), QStringLiteral("외주"), 80},
                   {QStringLiteral("oname"), QStringLiteral("직종"), 64},
                   {QStringLiteral("pliwdintime"), QStringLiteral("출근시간"), 122, centre, kTimeShown},
                   {QStringLiteral("pliwdintimedir"), QStringLiteral("출근시간(정정)"), 122,
                    centre, kTimeShown},
                   {QStringLiteral("plowdouttime"), QStringLiteral("퇴근시간"), 122, centre, kTimeShown},
                   {QStringLiteral("plowdouttimedir"), QStringLiteral("퇴근시간(정정)"), 122,
                    centre, kTimeShown},
                   {QStringLiteral("workmin"), QStringLiteral("근무시간"), 64,
                    Qt::AlignRight | Qt::AlignVCenter}},
                  [this](int row) {
                      // Row selection in the grid moves the dataset's cursor only when it differs,
                      // so a row change already made by the dataset does not set it again.
                      if (m_list.recNo() != row) m_list.setRecNo(row);
                  });

    // The correction panel.
    m_panel->setObjectName(QStringLiteral("pnlCorrection"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    m_panel->setCursor(Qt::SizeAllCursor);
    auto* title = new QLabel(QStringLiteral("출/퇴근시간(정정) 변경"), m_panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f3f7f;"));
    m_lblWorker->setObjectName(QStringLiteral("lblWorker"));
    m_cbInDate->setObjectName(QStringLiteral("cbInDate"));
    m_cbOutDate->setObjectName(QStringLiteral("cbOutDate"));
    for (QComboBox* c : {m_cbInDate, m_cbOutDate}) c->setMinimumWidth(120);
    for (QLineEdit* e : {m_edtInTime, m_edtOutTime}) {
        e->setInputMask(kClockMask);
        e->setMaximumWidth(70);
        e->setCursor(Qt::IBeamCursor);
    }
    m_edtInTime->setObjectName(QStringLiteral("edtInTime"));
    m_edtOutTime->setObjectName(QStringLiteral("edtOutTime"));
    for (QPushButton* b : {m_btnClearIn, m_btnClearOut}) {
        b->setToolTip(QStringLiteral("수기시간 내용 지우기"));
        b->setFixedWidth(28);
    }
    auto* btnSave = button(QStringLiteral("저장"), QStringLiteral("btnSave"), m_panel);
    auto* btnPanelClose = button(QStringLiteral("닫기"), QStringLiteral("btnPanelClose"), m_panel);
    auto* hint = new QLabel(QStringLiteral("24시간기준으로 입력"), m_panel);
    hint->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* inRow = new QHBoxLayout;
    inRow->addWidget(new QLabel(QStringLiteral("출근시간(정정)"), m_panel));
    inRow->addWidget(m_cbInDate);
    inRow->addWidget(m_edtInTime);
    inRow->addWidget(m_btnClearIn);
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(new QLabel(QStringLiteral("퇴근시간(정정)"), m_panel));
    outRow->addWidget(m_cbOutDate);
    outRow->addWidget(m_edtOutTime);
    outRow->addWidget(m_btnClearOut);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnPanelClose);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(title);
    panelLayout->addWidget(m_lblWorker);
    panelLayout->addLayout(inRow);
    panelLayout->addLayout(outRow);
    panelLayout->addLayout(buttons);
    m_panel->adjustSize();
    m_panel->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(m_topBar);
    right->addWidget(m_grid, 1);
    right->addWidget(m_status);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_picker);
    layout->addLayout(right, 1);

    // A site-bound user's site is fixed. The box shows the site name when there is one, otherwise
    // the code, and it cannot be edited.
    if (g.gHyunchk) {
        m_edtScode->setText(g.gsSname.isEmpty() ? g.gsScode : g.gsSname);
        m_edtScode->setEnabled(false);
    }

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryDay(); });
    connect(m_btnChange, &QPushButton::clicked, this, [this] { openCorrection(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(btnPanelClose, &QPushButton::clicked, this, [this] { closeCorrection(); });
    connect(m_btnClearIn, &QPushButton::clicked, this, [this] {
        m_cbInDate->setCurrentIndex(-1);
        m_edtInTime->clear();
    });
    connect(m_btnClearOut, &QPushButton::clicked, this, [this] {
        m_cbOutDate->setCurrentIndex(-1);
        m_edtOutTime->clear();
    });
    connect(m_edtInTime, &QLineEdit::editingFinished, this,
            [this] { checkClock(m_edtInTime, true); });
    connect(m_edtOutTime, &QLineEdit::editingFinished, this,
            [this] { checkClock(m_edtOutTime, false); });
    // Changing or leaving the site list drops the shown rows and the panel, because both belong to
    // the previous site.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this](const QString&) {
        m_edtScode->setText(m_picker->sname());
        closeList();
        closeCorrection();
    });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] {
        closeList();
        closeCorrection();
    });
    // The correction date choices depend on the work date, so they are rebuilt, and rows of the
    // old date are dropped.
    connect(m_dtpDate, &QDateEdit::dateChanged, this, [this] {
        closeList();
        fillDateBoxes();
    });
    connect(m_cbOrder, &QComboBox::currentIndexChanged, this, [this] {
        if (m_list.active()) applyOrder();
    });
    // Jumps to the nearest row on the current sort key, for example a name prefix when ordering by
    // name; an empty box leaves the cursor where it is.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_list.active() && !text.isEmpty()) {
            m_list.findNearest({text});
            syncGrid(m_grid);
        }
    });
    // While the panel is open it follows the grid's current row, so its boxes always describe the
    // worker that will be saved.
    connect(&m_list, &remote::DataSet::currentChanged, this, [this] {
        if (m_panel->isVisible()) showCurrentRow();
    });

    fillDateBoxes();
    setDefaultButton(btnQuery);
    resize(sizeHint());
    load();
}

// A site-bound user has no site panel: the window is 1000 wide.
QSize TfrmNMIBWrite::sizeHint() const {
    return ui::globals().gHyunchk ? QSize(1000, 600) : QSize(1380, 640);
}

QString TfrmNMIBWrite::workDate() const {
    return m_dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
}

void TfrmNMIBWrite::load() { m_picker->query(); }

void TfrmNMIBWrite::closeList() { m_list.close(); }

// Both boxes start with no choice (index -1), which save() treats as "no date". Their item order
// is what showMoment's indices 1 and 0 rely on.
void TfrmNMIBWrite::fillDateBoxes() {
    const QDate w = m_dtpDate->date();
    m_cbInDate->clear();
    m_cbInDate->addItems({w.addDays(-1).toString(kDateShown), w.toString(kDateShown)});
    m_cbInDate->setCurrentIndex(-1);
    m_cbOutDate->clear();
    m_cbOutDate->addItems({w.toString(kDateShown), w.addDays(1).toString(kDateShown)});
    m_cbOutDate->setCurrentIndex(-1);
}

// The search box is cleared because a partial match typed for one key means nothing under the
// other key.
void TfrmNMIBWrite::applyOrder() {
    m_edtSearch->clear();
    m_list.setIndexFieldNames(
        fsDayOrderFields(m_cbOrder->currentIndex() == 1 ? DayOrder::ByNumber : DayOrder::ByName));
    syncGrid(m_grid);
}

// A site must be chosen before anything is asked of the server.
void TfrmNMIBWrite::queryDay() {
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(kMsgChooseSite, kCaption);
        return;
    }
    const DayOrder order = m_cbOrder->currentIndex() == 1 ? DayOrder::ByNumber : DayOrder::ByName;
    const QString date = workDate();
    // On failure the list is closed, so the grid and panel see an inactive list rather than rows
    // of an earlier query.
    if (!runGuarded(kMsgQueryFailed, [&] { m_query.run(m_list, date, scode, order); })) {
        m_list.close();
        return;
    }
    applyOrder();
    m_list.first();
    syncGrid(m_grid);
}

// The panel needs an active, non-empty list, since it edits the current row.
void TfrmNMIBWrite::openCorrection() {
    if (!m_list.active()) {
        ui::fnMsgBox(kMsgChangeAfterQuery, kCaption);
        return;
    }
    if (m_list.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToChange, kCaption);
        return;
    }
    m_topBar->setEnabled(false);
    m_picker->setEnabled(false);
    m_panel->adjustSize();
    // Only a hidden panel is centred; a panel already open keeps the place it was dragged to.
    // Example: window 1380x640 and panel 400x200 puts it at (490, 220).
    if (!m_panel->isVisible()) {
        m_panel->move(std::max(0, (width() - m_panel->width()) / 2),
                      std::max(0, (height() - m_panel->height()) / 2));
    }
    m_panel->show();
    m_panel->raise();
    showCurrentRow();
}

void TfrmNMIBWrite::closeCorrection() {
    m_panel->hide();
    m_topBar->setEnabled(true);
    m_picker->setEnabled(true);
}

void TfrmNMIBWrite::showCurrentRow() {
    if (!m_list.active() || m_list.isEmpty()) return;
    const QString juno = m_list.asString(QStringLiteral("pliwdjuno"));
    // Unless the session may view full numbers, only the first 8 characters are kept and 6 stars
    // follow; a 14-character value stays 14 characters long.
    const QString shown = ui::globals().gbJunoView ? juno : juno.left(8) + QStringLiteral("******");
    m_lblWorker->setText(m_list.asString(QStringLiteral("lname")) + QStringLiteral(" (") + shown +
                         QStringLiteral(")"));
    const QDate w = m_dtpDate->date();
    showMoment(m_list.value(QStringLiteral("pliwdintimedir")), w, m_cbInDate, m_edtInTime, 1);
    showMoment(m_list.value(QStringLiteral("plowdouttimedir")), w, m_cbOutDate, m_edtOutTime, 0);
}

// An empty box passes, because clearing a correction is allowed; only a non-empty clock that
// fbClockValid refuses for that side is reported.
bool TfrmNMIBWrite::checkClock(QLineEdit* box, bool arrival) {
    if (m_checking || fbClockEmpty(box->text()) || fbClockValid(box->text(), arrival)) return true;
    // The message box takes the focus, which would finish the edit again.
    m_checking = true;
    ui::fnMsgBox(kMsgNoSuchTime, kCaption);
    box->setFocus();
    box->selectAll();
    m_checking = false;
    return false;
}

// Does nothing unless the panel is open on an active, non-empty list.
void TfrmNMIBWrite::save() {
    if (!m_panel->isVisible() || !m_list.active() || m_list.isEmpty()) return;
    struct Side {
        QComboBox* date;
        QLineEdit* clock;
        bool arrival;
        QDateTime at;
    } sides[] = {{m_cbInDate, m_edtInTime, true, {}}, {m_cbOutDate, m_edtOutTime, false, {}}};
    // On each side the date and the clock must be given together or left out together. A side left
    // out keeps an invalid QDateTime in at, and a clock that is given must pass the same check as
    // checkClock.
    for (Side& s : sides) {
        const bool hasDate = s.date->currentIndex() >= 0;
        const bool hasClock = !fbClockEmpty(s.clock->text());
        if (hasDate != hasClock) {
            ui::fnMsgBox(kMsgDateAndTime, kCaption);
            return;
        }
        if (!hasClock) continue;
        if (!fbClockValid(s.clock->text(), s.arrival)) {
            ui::fnMsgBox(kMsgNoSuchTime, kCaption);
            s.clock->setFocus();
            return;
        }
        const QDate day = QDate::fromString(s.date->currentText(), kDateShown);
        s.at = fdCorrected(day, s.clock->text());
    }
    Correction c;
    c.juno = m_list.asString(QStringLiteral("pliwdjuno"));
    c.ccode = m_list.asString(QStringLiteral("pliwdccode"));
    c.ocode = m_list.asString(QStringLiteral("pliwdocode"));
    c.in = sides[0].at;
    c.out = sides[1].at;
    const QVariant before = m_list.value(QStringLiteral("plowdouttimedir"));
    const QDateTime beforeOut = before.isNull() ? QDateTime() : before.toDateTime();
    // True when a departure correction is added or removed, or when both exist and differ. The
    // comparison uses ISO strings, so it works to the second. Example: an old 18:00 and a new
    // 18:30 give true, and two empty sides give false.
    c.departureChanged = beforeOut.isValid() != c.out.isValid() ||
                         (c.out.isValid() && beforeOut.toString(Qt::ISODate) !=
                                                 c.out.toString(Qt::ISODate));
    const ui::SessionGlobals& g = ui::globals();
    // The times are opened inside the same guarded run as the save, so a failure in either shows
    // kMsgSaveFailed and keeps the panel's input.
    const SiteDay day = m_query.siteDay(workDate(), m_picker->scode());
    if (!runGuarded(kMsgSaveFailed, [&] {
            const ui::PlTime times = m_query.times().pPlTimeOpen(day.scode, day.date);
            m_store.save(day, times, c, g.gsUser);
        })) {
        return;
    }
    ui::fnMsgBox(kMsgSaved, kCaption);
    // The day is queried again so the grid shows the stored correction and the worked-out minutes.
    // If that query fails the list is inactive and the worker is not searched for.
    queryDay();
    if (m_list.active()) {
        m_list.locate(QStringLiteral("pliwdjuno"), {c.juno});
        syncGrid(m_grid);
        showCurrentRow();
    }
    m_grid->setFocus();
}

void TfrmNMIBWrite::exportExcel() {
    if (!m_list.active() || m_list.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToExport, kCaption);
        return;
    }
    // The file name is built from the work date as yyyyMMdd and the site name, joined by
    // underscores after the fixed prefix.
    ui::fsSaveGridExcel(m_grid, QStringLiteral("일일근무시간을 EXCEL 로 저장하시겠습니까?"),
                        QStringLiteral("일일근무시간_") + workDate() + QLatin1Char('_') +
                            m_picker->sname(),
                        QStringLiteral(" 저장작업이 완료되었습니다. "));
}

}  // namespace pomini::daily
