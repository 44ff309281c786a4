/*
 * Lists one day's terminal reads for one site and lets the user act on each of them. The day and
 * site come from the `m_day` callback at every query, and `m_shown` keeps the ones actually listed
 * so that later actions use them. `MiCardStore` fills `m_reads`, capped at `m_limit` rows, which
 * PageDown/PageUp raise or lower by one page and then requery. The five fixed record panels show
 * rows from `m_top` on, and the scrollbar and the wheel move `m_top`. Checking, moving and
 * applying go through `TermReadStore`; `shownCardAt` and `readAt` move the dataset cursor, so
 * field reads must follow them.
 */
#include "workers/nmi_mi_card.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "remote/servers.h"

namespace pomini::workers {
namespace {

// A read as the question and the apply panel name it: "time (card)".
QString timeAndCard(const QString& time, const QString& card) {
    // Example: time "08:01" and card "1234" give "08:01 (1234)".
    return time + QStringLiteral(" (") + card + QStringLiteral(")");
}

const QString kUnregMode = QStringLiteral("출/퇴근 미등록카드");
const QString kAllMode = QStringLiteral("출/퇴근 체크카드");
const QString kStatus = QStringLiteral(" 30개 이상일 경우 PageUp/PageDown 으로 증가시켜 조회!!!");
const QString kNoPhotoHint = QStringLiteral("직원관리 등록 사진");
const QString kReadHint = QStringLiteral("출/퇴근 사진");
const QString kMsgNoUnreg = QStringLiteral("미등록된 카드번호가 없습니다!");
const QString kMsgNoReads = QStringLiteral("출/퇴근 카드기록이 없습니다!");
const QString kMsgQueryFailed = QStringLiteral("조회 작업을 정상적으로 수행하지 못했습니다.");
const QString kMsgNoWorker = QStringLiteral("적용할 근로자를 선택하세요.");
const QString kMsgApplied = QStringLiteral(" 변경이 완료되었습니다");
const QString kMsgDone = QStringLiteral("작업완료");
const QString kMsgMoved = QStringLiteral("작업완료. 자료를 재조회합니다.");
const QString kMsgWorkFailed = QStringLiteral("작업오류");
const QString kMenuCheck = QStringLiteral("미등록카드 확인처리");
const QString kMenuUncheck = QStringLiteral("현재카드 미확인처리");
const QString kMenuMove = QStringLiteral("출근/퇴근 변경하기");
const QString kArrival = QStringLiteral("출근");
const QString kDeparture = QStringLiteral("퇴근");
const QSize kPhotoSize(96, 112);

// In Unregistered mode the title ignores the kinds; in All mode the title follows the kinds, and
// Both falls to the default branch.
QString countTitle(MiCardMode mode, MiCardKinds kinds) {
    if (mode == MiCardMode::Unregistered) return QStringLiteral("출/퇴근 미등록카드 개수");
    switch (kinds) {
        case MiCardKinds::Arrivals:
            return QStringLiteral("출근 카드체크 개수");
        case MiCardKinds::Departures:
            return QStringLiteral("퇴근 카드체크 개수");
        default:
            return QStringLiteral("전체 카드체크 개수");
    }
}

}  // namespace

// Both stores share the connection and terminal link; the day callback is only stored here and is
// called at each query.
TfrmNMIMiCard::TfrmNMIMiCard(remote::Connection& connection, QString termLink,
                             std::function<MiCardDay()> day, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection, termLink),
      m_reads_store(connection, termLink),
      m_day(std::move(day)) {
    setObjectName(QStringLiteral("frmNMIMiCard"));
    setWindowTitle(kMiCardCaption);
    m_reads.setObjectName(QStringLiteral("cdsMiCard"));

    auto* status = new QLabel(kStatus, this);
    status->setObjectName(QStringLiteral("stbMiCard"));
    status->setFrameShape(QFrame::StyledPanel);
    // The zoom panel is a child of the form, kept outside the layout, so it floats over the list;
    // it must exist before `setMode`, because `clearAll` hides it.
    m_zoom = new ui::PhotoZoomPanel(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(buildTop());
    v->addWidget(buildList(), 1);
    v->addWidget(status);
    // Build order matters: `setMode` runs `clearAll`, which touches the count labels, the
    // scrollbar, the record panels, the zoom panel and the apply panel, so all of them must exist
    // before it.
    buildApply();
    // The screen starts empty in Unregistered mode; nothing is fetched until 조회 or another call to
    // `load`.
    setMode(MiCardMode::Unregistered);
    resize(sizeHint());
}

QSize TfrmNMIMiCard::sizeHint() const { return {440, 800}; }

TfrmNMIMiCard* TfrmNMIMiCard::openBeside(QWidget* screen, std::function<MiCardDay()> day) {
    const QString name = QStringLiteral("frmNMIMiCard");
    // An open instance is returned as it is, neither moved nor given the new day callback, so it
    // keeps reading its first callback.
    if (auto* open = qobject_cast<TfrmNMIMiCard*>(ui::foFormByName(name))) return open;
    remote::Servers* servers = ui::globals().servers;
    // Without the session's servers no form can be created, so callers must handle a null result.
    if (!servers) return nullptr;
    auto* form = qobject_cast<TfrmNMIMiCard*>(ui::pRunApp(
        [&](QWidget* parent) -> QWidget* {
            return new TfrmNMIMiCard(servers->sckiTotal(), servers->config().termLink,
                                     std::move(day), parent);
        },
        name, kMiCardCaption));
    if (!form) return nullptr;
    QWidget* beside = screen;
    if (QMdiSubWindow* sub = ui::subWindowOf(screen)) beside = sub;
    QWidget* mine = form;
    if (QMdiSubWindow* sub = ui::subWindowOf(form)) mine = sub;
    // `geometry().right()` is left + width − 1, so +1 makes the two frames touch; for example a
    // screen spanning x 0..599 puts this form's left edge at 600, at the same top.
    mine->move(beside->geometry().right() + 1, beside->geometry().top());
    return form;
}

QWidget* TfrmNMIMiCard::buildTop() {
    auto* panel = new QWidget(this);
    m_rbUnreg = new QRadioButton(kUnregMode, panel);
    m_rbUnreg->setObjectName(QStringLiteral("rbUnreg"));
    m_rbAll = new QRadioButton(kAllMode, panel);
    m_rbAll->setObjectName(QStringLiteral("rbAll"));
    m_rbUnreg->setChecked(true);
    // Only this button is connected: the two mode buttons share a parent and exclude each other,
    // so checking `m_rbAll` fires `toggled(false)` here and selects All.
    connect(m_rbUnreg, &QRadioButton::toggled, this,
            [this](bool on) { setMode(on ? MiCardMode::Unregistered : MiCardMode::All); });
    m_grpKinds = new QGroupBox(panel);
    m_grpKinds->setObjectName(QStringLiteral("grpKinds"));
    m_rbKindBoth = new QRadioButton(QStringLiteral("전체"), m_grpKinds);
    m_rbKindIn = new QRadioButton(kArrival, m_grpKinds);
    m_rbKindOut = new QRadioButton(kDeparture, m_grpKinds);
    m_rbKindBoth->setChecked(true);
    auto* g = new QHBoxLayout(m_grpKinds);
    g->setContentsMargins(4, 0, 4, 0);
    const std::pair<QRadioButton*, MiCardKinds> kinds[] = {{m_rbKindBoth, MiCardKinds::Both},
                                                           {m_rbKindIn, MiCardKinds::Arrivals},
                                                           {m_rbKindOut, MiCardKinds::Departures}};
    for (const auto& [rb, kind] : kinds) {
        g->addWidget(rb);
        // Only the button that becomes checked calls `setKinds`; the `toggled(false)` of the
        // button being unchecked is ignored, so each switch calls it once.
        connect(rb, &QRadioButton::toggled, this, [this, k = kind](bool on) {
            if (on) setKinds(k);
        });
    }
    auto* btnQuery = new QPushButton(QStringLiteral("조회"), panel);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setAutoDefault(false);
    // Goes through `load`, so a fresh 조회 drops any pages added with PageDown.
    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    QPushButton* close = makeCloseButton(panel);
    close->setAutoDefault(false);

    m_lblCountTitle = new QLabel(panel);
    m_lblCountTitle->setObjectName(QStringLiteral("lblCountTitle"));
    m_lblCountTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_lblCount = new QLabel(panel);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->setStyleSheet(QStringLiteral("font-weight: bold; color: #c00000;"));
    m_lblDate = new QLabel(panel);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));

    auto* modes = new QHBoxLayout;
    modes->addWidget(m_rbUnreg);
    modes->addWidget(m_rbAll);
    modes->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(m_grpKinds);
    row2->addStretch(1);
    row2->addWidget(btnQuery);
    row2->addWidget(close);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(m_lblCountTitle);
    row3->addWidget(m_lblCount);
    row3->addStretch(1);
    row3->addWidget(m_lblDate);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(modes);
    v->addLayout(row2);
    v->addLayout(row3);
    return panel;
}

QWidget* TfrmNMIMiCard::buildList() {
    auto* panel = new QWidget(this);
    m_list = new QWidget(panel);
    m_list->setObjectName(QStringLiteral("pnlList"));
    // The list and each record panel route their events to `eventFilter`, for the wheel and for
    // the context menu.
    m_list->installEventFilter(this);
    auto* cards = new QVBoxLayout(m_list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(3);
    // The panels are built once and reused; scrolling only changes which row each one shows.
    for (int i = 0; i < kMiCardRecords; ++i) {
        m_records[i] = buildRecord(i, m_list);
        cards->addWidget(m_records[i].panel);
    }
    cards->addStretch(1);
    m_scroll = new QScrollBar(Qt::Vertical, panel);
    m_scroll->setObjectName(QStringLiteral("sbList"));
    // `showFrom` sets the value under a signal blocker, so this runs only on user scrolling; the
    // comparison with `m_top` skips redundant refills.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        if (v != m_top) showFrom(v);
    });
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_list, 1);
    h->addWidget(m_scroll);
    return panel;
}

MiCardRecord TfrmNMIMiCard::buildRecord(int i, QWidget* parent) {
    MiCardRecord r;
    r.panel = new QFrame(parent);
    r.panel->setObjectName(QStringLiteral("pnlRecord%1").arg(i));
    r.panel->setFrameShape(QFrame::StyledPanel);
    // `eventFilter` uses this property to map a right-clicked panel back to its slot index.
    r.panel->setProperty("miRecord", i);
    r.panel->installEventFilter(this);
    QSizePolicy keep = r.panel->sizePolicy();
    // Hidden panels keep their space, so when there are fewer than five rows the shown ones do not
    // stretch or move.
    keep.setRetainSizeWhenHidden(true);
    r.panel->setSizePolicy(keep);
    r.photo = new ui::PhotoBox(kPhotoSize, kNoPhotoHint, r.panel);
    r.photo->setObjectName(QStringLiteral("imgRead%1").arg(i));
    r.photo->setZoomMenu(false);
    connect(r.photo, &ui::PhotoBox::zoomRequested, this,
            [this](const QImage& picture) { m_zoom->showPhoto(picture); });
    r.time = new QLabel(r.panel);
    r.time->setObjectName(QStringLiteral("lblTime%1").arg(i));
    r.kind = new QLabel(r.panel);
    r.kind->setObjectName(QStringLiteral("lblKind%1").arg(i));
    r.card = new QLabel(r.panel);
    r.card->setObjectName(QStringLiteral("lblCard%1").arg(i));
    r.card->setStyleSheet(QStringLiteral("font-weight: bold;"));
    r.card->setTextInteractionFlags(Qt::TextSelectableByMouse);
    r.zoom = new QPushButton(QStringLiteral("확대"), r.panel);
    r.zoom->setObjectName(QStringLiteral("btnZoom%1").arg(i));
    r.zoom->setToolTip(QStringLiteral("사진확대"));
    r.zoom->setAutoDefault(false);
    r.change = new QPushButton(QStringLiteral("현재 사진으로 바꾸기"), r.panel);
    r.change->setObjectName(QStringLiteral("btnChange%1").arg(i));
    r.change->setToolTip(QStringLiteral("사진변경"));
    r.change->setAutoDefault(false);
    // Captures the slot index, not a row, so a click acts on whatever row the slot shows at that
    // moment.
    connect(r.zoom, &QPushButton::clicked, this, [this, i] {
        if (m_records[i].photo->hasPhoto()) m_zoom->showPhoto(m_records[i].photo->image());
    });
    // The slot's row is -1 while it is hidden; `openApply` rejects negative rows.
    connect(r.change, &QPushButton::clicked, this, [this, i] { openApply(m_records[i].row); });

    auto* info = new QVBoxLayout;
    info->addWidget(r.time);
    info->addWidget(r.kind);
    info->addWidget(r.card);
    info->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(r.zoom);
    buttons->addWidget(r.change);
    buttons->addStretch(1);
    info->addLayout(buttons);
    auto* h = new QHBoxLayout(r.panel);
    h->setContentsMargins(4, 3, 4, 3);
    h->addWidget(r.photo);
    h->addLayout(info, 1);
    return r;
}

// The apply panel is a boxed frame outside the layout, hidden until `openApply` centres it over
// the form.
void TfrmNMIMiCard::buildApply() {
    m_pnlApply = new QFrame(this);
    m_pnlApply->setObjectName(QStringLiteral("pnlApply"));
    m_pnlApply->setFrameShape(QFrame::Box);
    m_pnlApply->setStyleSheet(QStringLiteral("QFrame#pnlApply { background: #f4f7fb; }"));
    auto* title = new QLabel(QStringLiteral("근로자 출/퇴근 사진 바꾸기"), m_pnlApply);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt;"));
    m_lblApplyRead = new QLabel(m_pnlApply);
    m_lblApplyRead->setObjectName(QStringLiteral("lblApplyRead"));
    m_lblApplyRead->setStyleSheet(QStringLiteral("color: #1f4e79; font-weight: bold;"));
    auto* btnWorker = new QPushButton(QStringLiteral("변경 적용할 근로자 선택"), m_pnlApply);
    btnWorker->setObjectName(QStringLiteral("btnWorker"));
    btnWorker->setAutoDefault(false);
    connect(btnWorker, &QPushButton::clicked, this, [this] { chooseWorker(); });
    m_lblWorker = new QLabel(m_pnlApply);
    m_lblWorker->setObjectName(QStringLiteral("lblWorker"));
    m_rbApplyIn = new QRadioButton(kArrival, m_pnlApply);
    m_rbApplyIn->setObjectName(QStringLiteral("rbApplyIn"));
    m_rbApplyOut = new QRadioButton(kDeparture, m_pnlApply);
    m_rbApplyOut->setObjectName(QStringLiteral("rbApplyOut"));
    auto* kinds = new QButtonGroup(m_pnlApply);
    kinds->addButton(m_rbApplyIn);
    kinds->addButton(m_rbApplyOut);
    auto* btnApply = new QPushButton(QStringLiteral("변경"), m_pnlApply);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, [this] { apply(); });
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), m_pnlApply);
    btnClose->setObjectName(QStringLiteral("btnApplyClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, [this] { closeApply(); });
    // The lookup writes the chosen worker into these.
    for (QLineEdit** e : {&m_edtName, &m_edtJuno, &m_edtSucode, &m_edtCcode, &m_edtOcode}) {
        *e = new QLineEdit(m_pnlApply);
        (*e)->hide();
    }

    auto* v = new QVBoxLayout(m_pnlApply);
    v->addWidget(title);
    v->addWidget(new QLabel(QStringLiteral("근로자를 선택하여 현재 시간/사진을 "), m_pnlApply));
    v->addWidget(new QLabel(QStringLiteral("출/퇴근을 변경하여 적용할 수 있습니다."), m_pnlApply));
    v->addWidget(m_lblApplyRead);
    auto* w = new QHBoxLayout;
    w->addWidget(btnWorker);
    w->addWidget(m_lblWorker, 1);
    v->addLayout(w);
    auto* k = new QHBoxLayout;
    k->addWidget(m_rbApplyIn);
    k->addWidget(m_rbApplyOut);
    k->addStretch(1);
    k->addWidget(btnApply);
    k->addWidget(btnClose);
    v->addLayout(k);
    // The fixed width keeps the centring in `openApply` stable; `adjustSize` there then settles
    // only the height.
    m_pnlApply->setFixedWidth(400);
    m_pnlApply->hide();
}

// The signal blockers stop the `toggled` lambda from re-entering `setMode`; the kinds group can be
// used only in All mode. Changing mode empties the list without requerying.
void TfrmNMIMiCard::setMode(MiCardMode mode) {
    m_mode = mode;
    {
        const QSignalBlocker b1(m_rbUnreg), b2(m_rbAll);
        m_rbUnreg->setChecked(mode == MiCardMode::Unregistered);
        m_rbAll->setChecked(mode == MiCardMode::All);
    }
    m_grpKinds->setEnabled(mode == MiCardMode::All);
    clearAll();
}

// In All mode with a list open, a new kind requeries at once from the first row; the page limit
// survives, because `query` saves it around `clearAll`.
void TfrmNMIMiCard::setKinds(MiCardKinds kinds) {
    m_kinds = kinds;
    {
        const QSignalBlocker b1(m_rbKindBoth), b2(m_rbKindIn), b3(m_rbKindOut);
        m_rbKindBoth->setChecked(kinds == MiCardKinds::Both);
        m_rbKindIn->setChecked(kinds == MiCardKinds::Arrivals);
        m_rbKindOut->setChecked(kinds == MiCardKinds::Departures);
    }
    if (m_mode == MiCardMode::All && m_reads.active()) query(false);
}

// Besides emptying the list, this resets the page limit and the top, forgets `m_shown` and closes
// the apply panel, so no action can still aim at a stale row.
void TfrmNMIMiCard::clearAll() {
    m_reads.close();
    m_shown = {};
    m_limit = kMiCardPage;
    m_top = 0;
    m_lblCountTitle->setText(countTitle(m_mode, m_kinds));
    m_lblCount->clear();
    m_lblDate->clear();
    {
        const QSignalBlocker b(m_scroll);
        m_scroll->setRange(0, 0);
    }
    // Row -1 hides every slot and clears its photo.
    for (MiCardRecord& r : m_records) fillRecord(r, -1);
    m_zoom->hide();
    closeApply();
}

// A fresh query always starts from a single page.
void TfrmNMIMiCard::load() {
    m_limit = kMiCardPage;
    query(false);
}

// `clearAll` resets top and limit, so both are saved before it and the limit is put back after it;
// the top is reapplied via `showFrom`.
void TfrmNMIMiCard::query(bool keepTop) {
    const MiCardDay day = m_day ? m_day() : MiCardDay{};
    const int top = keepTop ? m_top : 0;
    const int limit = m_limit;
    clearAll();
    m_limit = limit;
    // Without a site or a date the screen simply stays empty, and no message is shown.
    if (day.scode.isEmpty() || day.date.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    qint64 count = 0;
    // If either call fails, the method returns with the screen cleared and `m_shown` empty.
    if (!runGuarded(kMsgQueryFailed, [&] {
            m_store.openList(m_reads, g.gsMId, day.scode, day.date, m_mode, m_kinds, m_limit);
            // The count comes from a separate call and is not capped by the limit, so it can
            // exceed the number of rows fetched.
            count = m_store.count(g.gsMId, day.scode, day.date, m_mode, m_kinds);
        })) {
        return;
    }
    // `m_shown` is set only after a successful fetch; the check, move and apply actions use its
    // site and date.
    m_shown = day;
    m_lblCount->setText(QString::number(count) + QStringLiteral(" 개"));
    const QDate d = QDate::fromString(day.date, QStringLiteral("yyyyMMdd"));
    m_lblDate->setText(d.toString(QStringLiteral("yyyy-MM-dd")) +
                       (m_mode == MiCardMode::Unregistered ? QStringLiteral("(카드번호순)")
                                                           : QStringLiteral("(시간순)")));
    {
        const QSignalBlocker b(m_scroll);
        // The highest top leaves the last five rows filling the panels; for example 12 rows give a
        // range of 0..7, and 3 rows give 0..0.
        m_scroll->setRange(0, std::max(0, m_reads.recordCount() - kMiCardRecords));
        m_scroll->setPageStep(kMiCardRecords);
    }
    // `showFrom` clamps, so a kept top beyond a now shorter list is pulled back.
    showFrom(top);
    if (m_reads.isEmpty()) {
        ui::fnMsgBox(m_mode == MiCardMode::Unregistered ? kMsgNoUnreg : kMsgNoReads,
                     kMiCardCaption);
    }
}

// Only a fetch that filled the whole limit may have more rows behind it; fewer rows than the limit
// means the list is already complete. The current top is kept.
void TfrmNMIMiCard::pageMore() {
    if (!m_reads.active() || m_reads.recordCount() < m_limit) return;
    m_limit += kMiCardPage;
    query(true);
}

// Never drops below one page; the current top is kept.
void TfrmNMIMiCard::pageLess() {
    if (!m_reads.active() || m_limit <= kMiCardPage) return;
    m_limit -= kMiCardPage;
    query(true);
}

// Example: with 8 rows, `showFrom(10)` clamps the top to 3 and shows rows 3..7; with 3 rows the
// top is 0 and slots 3 and 4 are hidden.
void TfrmNMIMiCard::showFrom(int top) {
    const int count = m_reads.active() ? m_reads.recordCount() : 0;
    m_top = std::clamp(top, 0, std::max(0, count - kMiCardRecords));
    {
        const QSignalBlocker b(m_scroll);
        m_scroll->setValue(m_top);
    }
    for (int i = 0; i < kMiCardRecords; ++i) {
        const int row = m_top + i;
        fillRecord(m_records[i], row < count ? row : -1);
    }
}

// Leaves the dataset cursor on `row`, so the caller's later field reads refer to that row.
QString TfrmNMIMiCard::shownCardAt(int row) {
    m_reads.setRecNo(row);
    return fsShownCard(m_reads.asString(QStringLiteral("shown")), ui::globals().gbJunoView);
}

void TfrmNMIMiCard::fillRecord(MiCardRecord& r, int row) {
    r.row = row;
    r.panel->setVisible(row >= 0);
    if (row < 0) {
        r.photo->clearPhoto();
        return;
    }
    // Must come before the field reads below, because it positions the cursor on `row`.
    const QString card = shownCardAt(row);
    r.photo->setPhoto(m_reads.value(QStringLiteral("pic")).toByteArray(), kReadHint);
    r.time->setText(m_reads.asString(QStringLiteral("pltime")));
    const bool arrival = m_reads.asString(QStringLiteral("kind")) == QStringLiteral("I");
    r.kind->setText(arrival ? kArrival : kDeparture);
    r.kind->setStyleSheet(arrival ? QStringLiteral("color: #0030c0; font-weight: bold;")
                                  : QStringLiteral("color: #d00000; font-weight: bold;"));
    r.card->setText(card);
    r.zoom->setEnabled(r.photo->hasPhoto());
}

// The date comes from `m_shown` rather than from the row; like `shownCardAt`, this moves the
// cursor.
ui::TermRead TfrmNMIMiCard::readAt(int row) {
    m_reads.setRecNo(row);
    ui::TermRead read;
    read.arrival = m_reads.asString(QStringLiteral("kind")) == QStringLiteral("I");
    read.date = m_shown.date;
    read.time = m_reads.asString(QStringLiteral("pltime"));
    read.card = m_reads.asString(QStringLiteral("card"));
    read.ident = m_reads.asString(QStringLiteral("ident"));
    return read;
}

// In Unregistered mode the read is marked with "2"; in All mode an empty value is passed, which
// unchecks it. The list is not requeried afterwards.
void TfrmNMIMiCard::checkRead(int row) {
    if (!m_reads.active() || row < 0 || row >= m_reads.recordCount()) return;
    const QString card = shownCardAt(row);
    const bool check = m_mode == MiCardMode::Unregistered;
    const QString question = QStringLiteral("해당 카드번호 ") + card +
                             (check ? QStringLiteral(" 를 확인 처리하시겠습니까? ")
                                    : QStringLiteral(" 를 미확인 처리하시겠습니까? "));
    if (!ui::fbAsk(question, check ? QStringLiteral("카드확인") : QStringLiteral("카드미확인"))) {
        return;
    }
    const ui::TermRead read = readAt(row);
    qint64 changed = 0;
    if (!runGuarded(kMsgWorkFailed, [&] {
            changed = m_reads_store.setCheck(ui::globals().gsMId, m_shown.scode, read,
                                             check ? QStringLiteral("2") : QString());
        })) {
        return;
    }
    // Zero changed rows means the read was no longer there, and that is reported instead of
    // success.
    ui::fnMsgBox(changed > 0 ? kMsgDone : ui::kMsgReadGone, kMiCardCaption);
}

void TfrmNMIMiCard::uncheckRead(int row) {
    // Restricting this to All mode makes `checkRead` take its uncheck branch.
    if (m_mode != MiCardMode::All) return;
    checkRead(row);
}

void TfrmNMIMiCard::moveRead(int row) {
    if (!m_reads.active() || row < 0 || row >= m_reads.recordCount()) return;
    const QString card = shownCardAt(row);
    const ui::TermRead read = readAt(row);
    const QString from = read.arrival ? kArrival : kDeparture;
    const QString to = read.arrival ? kDeparture : kArrival;
    const QString question =
        QStringLiteral("해당 카드번호 ") + card + QStringLiteral("를 ") + from +
        QStringLiteral("에서 ") + to + QStringLiteral("으로 변경하시겠습니까? ") +
        QStringLiteral("\r\r") +
        QStringLiteral(" 미확인 처리되어 새로고침으로 다시 끌어 올 수 있습니다. ");
    if (!ui::fbAsk(question, QStringLiteral("출/퇴근 변경 및 카드미확인"))) return;
    bool gone = false;
    // Only `ReadGoneError` is caught inside the lambda, so it is reported as its own message; any
    // other failure is left to `runGuarded`, whose false return ends the method.
    if (!runGuarded(kMsgWorkFailed, [&] {
            try {
                m_reads_store.move(ui::globals().gsMId, ui::globals().gsUser, m_shown.scode, read);
            } catch (const ui::ReadGoneError&) {
                gone = true;
            }
        })) {
        return;
    }
    if (gone) {
        ui::fnMsgBox(ui::kMsgReadGone, kMiCardCaption);
        return;
    }
    ui::fnMsgBox(kMsgMoved, kMiCardCaption);
    // After a move the list is requeried, keeping the current top and page limit.
    query(true);
}

// Remembers the row for `apply`, preselects arrival or departure from the read's kind and clears
// any earlier worker. The rest of the form is then disabled until `closeApply`.
void TfrmNMIMiCard::openApply(int row) {
    if (!m_reads.active() || row < 0 || row >= m_reads.recordCount()) return;
    m_applyRow = row;
    const QString card = shownCardAt(row);
    m_lblApplyRead->setText(timeAndCard(m_reads.asString(QStringLiteral("pltime")), card));
    const bool arrival = m_reads.asString(QStringLiteral("kind")) == QStringLiteral("I");
    m_rbApplyIn->setChecked(arrival);
    m_rbApplyOut->setChecked(!arrival);
    setWorker({}, {}, {}, {}, {});
    m_pnlApply->adjustSize();
    // Example: a form 440 wide with the 400-wide panel puts it at x = 20.
    m_pnlApply->move((width() - m_pnlApply->width()) / 2, (height() - m_pnlApply->height()) / 2);
    setRestEnabled(false);
    m_pnlApply->show();
    m_pnlApply->raise();
}

void TfrmNMIMiCard::setRestEnabled(bool on) {
    // Only direct children are disabled, except the apply panel and the zoom panel, so the
    // controls inside the apply panel stay usable.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_pnlApply && w != m_zoom) w->setEnabled(on);
    }
}

void TfrmNMIMiCard::closeApply() {
    // Returns early if the apply panel was never created.
    if (!m_pnlApply) return;
    m_pnlApply->hide();
    m_applyRow = -1;
    setRestEnabled(true);
}

// The lookup is limited by member, `gsEcode` and the listed site. On acceptance, its
// lname/ljuno/lsucode/lccode/locode columns land in the hidden edits and are then passed to
// `setWorker`; a cancel leaves the worker unchanged.
void TfrmNMIMiCard::chooseWorker() {
    const ui::SessionGlobals& g = ui::globals();
    ui::HelpCodeArgs args = MiCardStore::workerLookup(g.gsMId, g.gsEcode, m_shown.scode);
    args.targets = {{m_edtName, QStringLiteral("lname"), {}},
                    {m_edtJuno, QStringLiteral("ljuno"), {}},
                    {m_edtSucode, QStringLiteral("lsucode"), {}},
                    {m_edtCcode, QStringLiteral("lccode"), {}},
                    {m_edtOcode, QStringLiteral("locode"), {}}};
    if (ui::pHelpCodeC(args) != QDialog::Accepted) return;
    setWorker(m_edtName->text(), m_edtJuno->text(), m_edtSucode->text(), m_edtCcode->text(),
              m_edtOcode->text());
}

void TfrmNMIMiCard::setWorker(const QString& name, const QString& juno, const QString& sucode,
                              const QString& ccode, const QString& ocode) {
    m_edtName->setText(name);
    m_edtJuno->setText(juno);
    m_edtSucode->setText(sucode);
    m_edtCcode->setText(ccode);
    m_edtOcode->setText(ocode);
    // With no juno the label stays blank, which is what `apply` treats as no worker chosen.
    m_lblWorker->setText(juno.isEmpty() ? QString()
                                        : name + QStringLiteral("  ") + ui::fsJunoShown(juno));
}

void TfrmNMIMiCard::apply() {
    if (m_applyRow < 0 || !m_reads.active()) return;
    if (m_edtJuno->text().isEmpty()) {
        ui::fnMsgBox(kMsgNoWorker, kMiCardCaption);
        return;
    }
    const QString card = shownCardAt(m_applyRow);
    const ui::TermRead read = readAt(m_applyRow);
    const bool asArrival = m_rbApplyIn->isChecked();
    // The extra phrase appears only when the chosen kind differs from the read's own kind.
    const QString question =
        timeAndCard(read.time, card) + QStringLiteral("을 ") +
        m_edtName->text() + QStringLiteral("에 ") +
        (asArrival != read.arrival ? QStringLiteral("출/퇴근을 변경하여 ") : QString()) +
        QStringLiteral("적용하시겠습니까? ");
    if (!ui::fbAsk(question, QStringLiteral("적용"))) return;
    const ui::SessionGlobals& g = ui::globals();
    const ui::DayWorker worker{m_edtJuno->text(), m_edtSucode->text(), m_edtCcode->text(),
                               m_edtOcode->text()};
    bool gone = false;
    if (!runGuarded(kMsgWorkFailed, [&] {
            try {
                // `asArrival` decides whether the read becomes the worker's arrival or departure
                // for the listed site and day.
                m_reads_store.putOnDay(g.gsMId, g.gsEcode, m_shown.scode, read, worker, asArrival);
            } catch (const ui::ReadGoneError&) {
                gone = true;
            }
        })) {
        return;
    }
    if (gone) {
        ui::fnMsgBox(ui::kMsgReadGone, kMiCardCaption);
        return;
    }
    // The worker is cleared before closing, so the next `openApply` starts empty.
    setWorker({}, {}, {}, {}, {});
    ui::fnMsgBox(kMsgApplied, kMiCardCaption);
    closeApply();
    // Only in Unregistered mode is the list refreshed, keeping the current top.
    if (m_mode == MiCardMode::Unregistered) query(true);
}

void TfrmNMIMiCard::showMenu(const QPoint& globalPos, int row) {
    // A right click on a hidden or empty slot (row -1) opens no menu.
    if (row < 0) return;
    QMenu menu(this);
    // The first item depends on the mode (check in Unregistered, uncheck in All); the move item is
    // offered in both.
    if (m_mode == MiCardMode::Unregistered) {
        menu.addAction(kMenuCheck, this, [this, row] { checkRead(row); });
    } else {
        menu.addAction(kMenuUncheck, this, [this, row] { uncheckRead(row); });
    }
    menu.addSeparator();
    menu.addAction(kMenuMove, this, [this, row] { moveRead(row); });
    menu.exec(globalPos);
}

bool TfrmNMIMiCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A negative delta (wheel down) moves one record forward; wheel events are consumed here
        // even when the delta is zero.
        if (dy != 0) showFrom(m_top + (dy < 0 ? 1 : -1));
        return true;
    }
    // A context menu is shown only for record panels, found by their `miRecord` property.
    if (event->type() == QEvent::ContextMenu && watched->property("miRecord").isValid()) {
        const int i = watched->property("miRecord").toInt();
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos(), m_records[i].row);
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

void TfrmNMIMiCard::keyPressEvent(QKeyEvent* event) {
    // PageDown fetches a page more and PageUp a page less; all other keys go to the base screen.
    if (event->key() == Qt::Key_PageDown) {
        pageMore();
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        pageLess();
        return;
    }
    TfrmBaseScreen::keyPressEvent(event);
}

}  // namespace pomini::workers
