/*
 * Shows one site's attendance for one work date as a strip of worker cards, each with the
 * registered photo, the arrival and departure photos and their times, and lets the user replace a
 * time from the worker's read history, delete a time, and save a remark for the day. query() fills
 * m_list for the site chosen in the picker and the date in m_dtpDate, and showFrom() then pages
 * through its rows, fetching photos only for rows about to show and caching them in m_photos by
 * resident number. The history panel takes one card's place, so layoutCards() and showFrom() are
 * rerun whenever it opens or closes or the strip's width changes the number of cards that fit. A
 * new site or date clears the day through clearDay(). Each change to the day's data reruns query()
 * and then returns to the card position the user had.
 */
#include "daily/nmib_wday.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/edits.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "daily/day_query.h"
#include "workers/mi_card_store.h"
#include "workers/nmi_mi_card.h"

namespace pomini::daily {
namespace {

const QString kMsgQueryFailed = QStringLiteral("조회 작업을 정상적으로 수행하지 못했습니다.");
const QString kMsgWorkFailed = QStringLiteral("작업을 정상적으로 수행하지 못했습니다.");
const QString kNoPhotoHint = QStringLiteral("직원관리 등록 사진");
const QString kArrival = QStringLiteral("출근");
const QString kDeparture = QStringLiteral("퇴근");
const QSize kRegSize(100, 120);
const QSize kDaySize(74, 90);
const QSize kTileSize(70, 84);
constexpr int kTilesPerColumn = 4;
constexpr int kCardWidth = 168;
constexpr int kCardSpacing = 4;

// Formats a time for a card against the work date `date` ("yyyyMMdd"). A null or unparsable value
// gives an empty string, which fillCard takes to mean no time. A time on the work date shows as
// "HH:mm:ss". A departure at 01:30 on the following day shows as "MM-dd 01:30".
QString clock(const QVariant& at, const QString& date) {
    const QDateTime t = at.toDateTime();
    if (at.isNull() || !t.isValid()) return {};
    // A departure after midnight shows its date.
    if (t.date().toString(QStringLiteral("yyyyMMdd")) != date) {
        return t.toString(QStringLiteral("MM-dd HH:mm"));
    }
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Full timestamp for the read being cleared by removeTime; a null value gives an empty string.
QString stamp(const QVariant& at) {
    return at.isNull() ? QString()
                       : at.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds a fixed 26×20 card button. Keeping its size when hidden stops the card's grid from
// shifting when fillCard hides the buttons of a missing time.
QPushButton* smallButton(const QString& text, const QString& hint, const QString& name,
                         QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("padding: 0px; font-size: 8pt;"));
    b->setFixedSize(26, 20);
    QSizePolicy keep = b->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    b->setSizePolicy(keep);
    return b;
}

}  // namespace

// Lays out the site picker on the left and, on the right, the top bar, the card strip with the
// history panel beside it, the position label, the remark row and the status line. The picker's
// site list is queried last, once every widget that clearDay() touches exists.
TfrmNmIBWDay::TfrmNmIBWDay(remote::Connection& connection, QString termLink, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_connection(connection),
      m_termLink(termLink),
      m_store(connection, termLink),
      m_remarks(connection),
      m_reads(connection, termLink),
      m_picker(new ui::SitePicker(connection, this)) {
    setObjectName(QStringLiteral("frmNmIBWDay"));
    setWindowTitle(kBWDayCaption);
    m_list.setObjectName(QStringLiteral("cdsDay"));

    m_zoom = new ui::PhotoZoomPanel(this);
    auto* right = new QVBoxLayout;
    right->addWidget(buildTop());
    auto* body = new QHBoxLayout;
    body->addWidget(buildStrip(), 1);
    body->addWidget(buildHistory());
    right->addLayout(body, 1);

    m_lblPosition = new QLabel(this);
    m_lblPosition->setObjectName(QStringLiteral("lblPosition"));
    auto* remarkBox = new QHBoxLayout;
    remarkBox->addWidget(new QLabel(QStringLiteral("비  고"), this));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memRemark"));
    m_memo->setFixedHeight(56);
    remarkBox->addWidget(m_memo, 1);
    auto* btnRemark = new QPushButton(QStringLiteral("비고저장"), this);
    btnRemark->setObjectName(QStringLiteral("btnRemark"));
    btnRemark->setAutoDefault(false);
    connect(btnRemark, &QPushButton::clicked, this, [this] { saveRemark(); });
    remarkBox->addWidget(btnRemark);
    auto* pos = new QHBoxLayout;
    pos->addStretch(1);
    pos->addWidget(m_lblPosition);
    right->addLayout(pos);
    right->addLayout(remarkBox);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("stbDay"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);
    right->addWidget(m_lblStatus);

    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(m_picker);
    h->addLayout(right, 1);

    // A new site, or closing the picker's list, drops the loaded day so the cards never show rows
    // of another site than the picker's.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { clearDay(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearDay(); });
    // Starts with all cards hidden and an empty scroll range.
    clearDay();
    resize(sizeHint());
    m_picker->query();
}

// Closes the unregistered-card screen, found by its object name, if it is open.
TfrmNmIBWDay::~TfrmNmIBWDay() {
    // The unregistered-card screen works for this one alone.
    if (auto* other = qobject_cast<workers::TfrmNMIMiCard*>(
            ui::foFormByName(QStringLiteral("frmNMIMiCard")))) {
        other->closeScreen();
    }
}

QSize TfrmNmIBWDay::sizeHint() const {
    // Room for the six cards side by side, beside the site list when it shows.
    return ui::globals().gHyunchk ? QSize(1050, 720) : QSize(1360, 720);
}

QWidget* TfrmNmIBWDay::buildTop() {
    auto* panel = new QWidget(this);
    m_dtpDate = new ui::DateBox(panel);
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dtpDate->setCalendarPopup(true);
    // gsDate is read as "yyyyMMdd"; if it is empty or unparsable the system date is used instead.
    QDate today = QDate::fromString(ui::globals().gsDate, QStringLiteral("yyyyMMdd"));
    m_dtpDate->setDate(today.isValid() ? today : QDate::currentDate());
    // Any date change drops the loaded day, so m_date always matches what the cards show.
    connect(m_dtpDate, &QDateEdit::dateChanged, this, [this] { clearDay(); });
    auto* btnQuery = new QPushButton(QStringLiteral("조회"), panel);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setAutoDefault(false);
    connect(btnQuery, &QPushButton::clicked, this, [this] { query(); });
    // Hidden until a query succeeds; query() then shows it with the count of unregistered cards.
    m_btnUnreg = new QPushButton(panel);
    m_btnUnreg->setObjectName(QStringLiteral("btnUnreg"));
    m_btnUnreg->setAutoDefault(false);
    m_btnUnreg->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_btnUnreg->hide();
    connect(m_btnUnreg, &QPushButton::clicked, this, [this] { openUnregistered(); });
    m_cmbOrder = new QComboBox(panel);
    m_cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    m_cmbOrder->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    connect(m_cmbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    QPushButton* close = makeCloseButton(panel);
    close->setAutoDefault(false);
    auto* t = new QHBoxLayout(panel);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(new QLabel(QStringLiteral("작업일자"), panel));
    t->addWidget(m_dtpDate);
    t->addWidget(btnQuery);
    t->addSpacing(12);
    t->addWidget(new QLabel(QStringLiteral("순  서"), panel));
    t->addWidget(m_cmbOrder);
    t->addStretch(1);
    t->addWidget(m_btnUnreg);
    t->addWidget(close);
    return panel;
}

// The strip takes focus and is filtered so that resizing recomputes how many cards fit and the
// wheel scrolls by one card.
QWidget* TfrmNmIBWDay::buildStrip() {
    auto* panel = new QWidget(this);
    m_strip = new QWidget(panel);
    m_strip->setObjectName(QStringLiteral("pnlStrip"));
    m_strip->setFocusPolicy(Qt::StrongFocus);
    m_strip->installEventFilter(this);
    auto* cards = new QHBoxLayout(m_strip);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardSpacing);
    for (int i = 0; i < kBWDayCards; ++i) {
        m_cards[i] = buildCard(i, m_strip);
        cards->addWidget(m_cards[i].panel);
    }
    cards->addStretch(1);
    m_scroll = new QScrollBar(Qt::Horizontal, panel);
    m_scroll->setObjectName(QStringLiteral("sbStrip"));
    // showFrom() sets the bar's value with its signals blocked, so this only runs for user moves,
    // and the m_top check avoids redrawing the same position.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        if (v != m_top) showFrom(v);
    });
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_strip, 1);
    v->addWidget(m_scroll);
    return panel;
}

// Builds card `i`. Every handler captures only the index and reads m_cards[i] at click time, so it
// acts on whichever row the card shows then. The card panel is also filtered, so the wheel over a
// card scrolls the strip.
BWDayCard TfrmNmIBWDay::buildCard(int i, QWidget* parent) {
    BWDayCard c;
    c.panel = new QFrame(parent);
    c.panel->setObjectName(QStringLiteral("pnlCard%1").arg(i));
    c.panel->setFrameShape(QFrame::StyledPanel);
    c.panel->setFixedWidth(kCardWidth);
    c.panel->installEventFilter(this);
    auto photo = [&](const QSize& size, const QString& name) {
        auto* p = new ui::PhotoBox(size, kNoPhotoHint, c.panel);
        p->setObjectName(name.arg(i));
        p->setZoomMenu(true);
        connect(p, &ui::PhotoBox::zoomRequested, this,
                [this](const QImage& picture) { m_zoom->showPhoto(picture); });
        return p;
    };
    c.reg = photo(kRegSize, QStringLiteral("imgReg%1"));
    c.in = photo(kDaySize, QStringLiteral("imgIn%1"));
    c.out = photo(kDaySize, QStringLiteral("imgOut%1"));
    // A double click on the arrival or departure photo opens its history.
    connect(c.in, &ui::PhotoBox::doubleClicked, this, [this, i] {
        // The history button is visible only when the card has that time, so a double click on an
        // empty arrival or departure slot does nothing.
        if (m_cards[i].historyIn->isVisible()) openHistory(i, true);
    });
    connect(c.out, &ui::PhotoBox::doubleClicked, this, [this, i] {
        if (m_cards[i].historyOut->isVisible()) openHistory(i, false);
    });
    auto label = [&](const QString& name, const QString& style = QString()) {
        auto* l = new QLabel(c.panel);
        l->setObjectName(name.arg(i));
        l->setAlignment(Qt::AlignCenter);
        if (!style.isEmpty()) l->setStyleSheet(style);
        return l;
    };
    c.name = label(QStringLiteral("lblName%1"), QStringLiteral("font-weight: bold;"));
    c.juno = label(QStringLiteral("lblJuno%1"));
    c.inTime = label(QStringLiteral("lblIn%1"), QStringLiteral("color: #0030c0;"));
    c.inDir = label(QStringLiteral("lblInDir%1"), QStringLiteral("color: #606060;"));
    c.outTime = label(QStringLiteral("lblOut%1"), QStringLiteral("color: #c00000;"));
    c.outDir = label(QStringLiteral("lblOutDir%1"), QStringLiteral("color: #606060;"));
    c.zoomReg = smallButton(QStringLiteral("확대"), QStringLiteral("사진확대"),
                            QStringLiteral("btnZoomReg%1").arg(i), c.panel);
    c.zoomIn = smallButton(QStringLiteral("확대"), QStringLiteral("사진확대"),
                           QStringLiteral("btnZoomIn%1").arg(i), c.panel);
    c.zoomOut = smallButton(QStringLiteral("확대"), QStringLiteral("사진확대"),
                            QStringLiteral("btnZoomOut%1").arg(i), c.panel);
    c.historyIn = smallButton(QStringLiteral("이력"), QStringLiteral("사진 이력조회"),
                              QStringLiteral("btnHistoryIn%1").arg(i), c.panel);
    c.historyOut = smallButton(QStringLiteral("이력"), QStringLiteral("사진 이력조회"),
                               QStringLiteral("btnHistoryOut%1").arg(i), c.panel);
    c.deleteIn = smallButton(QStringLiteral("삭제"), QStringLiteral("사진삭제"),
                             QStringLiteral("btnDeleteIn%1").arg(i), c.panel);
    c.deleteOut = smallButton(QStringLiteral("삭제"), QStringLiteral("사진삭제"),
                              QStringLiteral("btnDeleteOut%1").arg(i), c.panel);
    connect(c.zoomReg, &QPushButton::clicked, this,
            [this, i] { m_zoom->showPhoto(m_cards[i].reg->image()); });
    connect(c.zoomIn, &QPushButton::clicked, this,
            [this, i] { m_zoom->showPhoto(m_cards[i].in->image()); });
    connect(c.zoomOut, &QPushButton::clicked, this,
            [this, i] { m_zoom->showPhoto(m_cards[i].out->image()); });
    connect(c.historyIn, &QPushButton::clicked, this, [this, i] { openHistory(i, true); });
    connect(c.historyOut, &QPushButton::clicked, this, [this, i] { openHistory(i, false); });
    connect(c.deleteIn, &QPushButton::clicked, this, [this, i] { removeTime(i, true); });
    connect(c.deleteOut, &QPushButton::clicked, this, [this, i] { removeTime(i, false); });

    // Rows: name, resident number, registered photo with its zoom button, arrival and departure
    // titles, their photos, times, corrected times, then the button rows.
    auto* g = new QGridLayout(c.panel);
    g->setContentsMargins(3, 3, 3, 3);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(2);
    g->addWidget(c.name, 0, 0, 1, 2);
    g->addWidget(c.juno, 1, 0, 1, 2);
    auto* regRow = new QHBoxLayout;
    regRow->addStretch(1);
    regRow->addWidget(c.reg);
    regRow->addWidget(c.zoomReg, 0, Qt::AlignBottom);
    regRow->addStretch(1);
    g->addLayout(regRow, 2, 0, 1, 2);
    auto* inTitle = new QLabel(kArrival, c.panel);
    inTitle->setAlignment(Qt::AlignCenter);
    inTitle->setStyleSheet(QStringLiteral("color: #0030c0; font-weight: bold;"));
    auto* outTitle = new QLabel(kDeparture, c.panel);
    outTitle->setAlignment(Qt::AlignCenter);
    outTitle->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    g->addWidget(inTitle, 3, 0);
    g->addWidget(outTitle, 3, 1);
    g->addWidget(c.in, 4, 0, Qt::AlignCenter);
    g->addWidget(c.out, 4, 1, Qt::AlignCenter);
    g->addWidget(c.inTime, 5, 0);
    g->addWidget(c.outTime, 5, 1);
    g->addWidget(c.inDir, 6, 0);
    g->addWidget(c.outDir, 6, 1);
    auto buttons = [&](QPushButton* a, QPushButton* b, QPushButton* d) {
        auto* l = new QHBoxLayout;
        l->setSpacing(1);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(d);
        return l;
    };
    g->addLayout(buttons(c.zoomIn, c.historyIn, c.deleteIn), 7, 0);
    g->addLayout(buttons(c.zoomOut, c.historyOut, c.deleteOut), 7, 1);
    // The stretch row below the buttons keeps the contents packed at the top of a tall card.
    g->setRowStretch(8, 1);
    return c;
}

// Builds the read-history panel. Its tile area is a grid that openHistory fills column by column
// and closeHistory empties.
QWidget* TfrmNmIBWDay::buildHistory() {
    m_pnlHistory = new QFrame(this);
    m_pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    m_pnlHistory->setFrameShape(QFrame::Box);
    // It takes the place of one card: five cards stay beside it.
    m_pnlHistory->setFixedWidth(kCardWidth);
    m_lblHistoryWorker = new QLabel(m_pnlHistory);
    m_lblHistoryWorker->setObjectName(QStringLiteral("lblHistoryWorker"));
    m_lblHistoryWorker->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_lblHistoryWorker->setWordWrap(true);
    m_lblHistoryTitle = new QLabel(m_pnlHistory);
    m_lblHistoryTitle->setObjectName(QStringLiteral("lblHistoryTitle"));
    auto* close = new QPushButton(QStringLiteral("닫기"), m_pnlHistory);
    close->setObjectName(QStringLiteral("btnHistoryClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { closeHistory(); });
    auto* scroll = new QScrollArea(m_pnlHistory);
    scroll->setWidgetResizable(true);
    m_tileArea = new QWidget(scroll);
    auto* tiles = new QGridLayout(m_tileArea);
    tiles->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tiles->setSpacing(3);
    scroll->setWidget(m_tileArea);
    auto* top = new QHBoxLayout;
    top->addWidget(m_lblHistoryTitle);
    top->addStretch(1);
    top->addWidget(close);
    auto* v = new QVBoxLayout(m_pnlHistory);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top);
    v->addWidget(m_lblHistoryWorker);
    v->addWidget(scroll, 1);
    // Hidden at start; whether it is visible decides how many cards cardsShown() allows.
    m_pnlHistory->hide();
    return m_pnlHistory;
}

// Reloads only the site list; the day is reloaded through query().
void TfrmNmIBWDay::load() { m_picker->query(); }

void TfrmNmIBWDay::setWorkDate(const QDate& date) { m_dtpDate->setDate(date); }

QString TfrmNmIBWDay::workDate() const {
    return m_dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
}

// m_fit is set by eventFilter from the strip's width. isVisibleTo(this) is used so the answer
// stays right while the screen itself is hidden. With m_fit 4 and the history open, the result is
// min(4, kBWDayCards - 1), which is 4 unless kBWDayCards is 4 or less.
int TfrmNmIBWDay::cardsShown() const {
    // Six cards, five beside the history panel, and never more than the
    // strip holds side by side (a narrower window shows fewer, not overlapping).
    return std::min(m_fit, m_pnlHistory->isVisibleTo(this) ? kBWDayCards - 1 : kBWDayCards);
}

// Closing the history comes first, while m_list is still open, because closing an open history
// redraws the cards from it. The scroll range is reset with signals blocked so no showFrom() runs
// on the closed list. m_scode and m_date are emptied, so saveRemark refuses until the next
// successful query.
void TfrmNmIBWDay::clearDay() {
    closeHistory();
    m_list.close();
    m_photos.clear();
    m_scode.clear();
    m_date.clear();
    m_top = 0;
    m_memo->clear();
    m_lblPosition->clear();
    m_lblStatus->clear();
    {
        const QSignalBlocker b(m_scroll);
        m_scroll->setRange(0, 0);
    }
    for (BWDayCard& c : m_cards) fillCard(c, -1);
    m_zoom->hide();
    // An open unregistered-card screen is cleared too, so it never shows cards for a day this
    // screen no longer holds.
    if (auto* other = qobject_cast<workers::TfrmNMIMiCard*>(
            ui::foFormByName(QStringLiteral("frmNMIMiCard")))) {
        other->clearAll();
    }
}

// Loads the day for the picker's site and the chosen date: the attendance list in the combo's
// order, the count of unregistered cards, and the saved remark. Without a site it only warns.
void TfrmNmIBWDay::query() {
    closeHistory();
    const QString scode = m_picker->scode();
    if (scode.isEmpty()) {
        ui::fnMsgBox(kMsgNoSite, kBWDayCaption);
        return;
    }
    const QString date = workDate();
    // Clearing happens before the load, so a failed load leaves an empty screen rather than the
    // previous day.
    clearDay();
    const ui::SessionGlobals& g = ui::globals();
    qint64 unregistered = 0;
    QString remark;
    if (!runGuarded(kMsgQueryFailed, [&] {
            DayQuery day(m_connection, g.gsMId, g.gsEcode, g.gsUser);
            DayQuery::Options options;
            options.appAddress = g.gsMYAPPSERVERIP;
            day.run(m_list, date, scode,
                    m_cmbOrder->currentIndex() == 0 ? DayOrder::ByName : DayOrder::ByNumber,
                    options);
            unregistered = workers::MiCardStore(m_connection, m_termLink)
                               .unregisteredCards(g.gsMId, scode, date);
            remark = m_remarks.open(g.gsMId, g.gsEcode, date, scode);
        })) {
        return;
    }
    // The site and date are kept only after every step of the load succeeded; later writes use
    // these, not the picker's or the date box's current values.
    m_scode = scode;
    m_date = date;
    // The count is padded to four places, so 7 shows as "※ 미등록카드    7 개".
    m_btnUnreg->setText(QStringLiteral("※ 미등록카드 ") +
                        QStringLiteral("%1").arg(unregistered, 4) + QStringLiteral(" 개"));
    m_btnUnreg->show();
    m_memo->setPlainText(remark);
    m_lblStatus->setText(QStringLiteral(" 현장 출역인원 :") +
                         QStringLiteral("%1").arg(m_list.recordCount(), 5) + QStringLiteral("명"));
    // The scroll range must fit the new row count before showFrom(0) clamps against it.
    layoutCards();
    showFrom(0);
    m_strip->setFocus();
}

// Sets the scroll range so the last page is full: 20 rows with 5 cards shown give a range of 0 to
// 15 and a page step of 5. Signals are blocked so a clamped value does not call showFrom().
void TfrmNmIBWDay::layoutCards() {
    const int count = m_list.active() ? m_list.recordCount() : 0;
    const QSignalBlocker b(m_scroll);
    m_scroll->setRange(0, std::max(0, count - cardsShown()));
    m_scroll->setPageStep(cardsShown());
}

// Sets the combo with its signals blocked, so a call from outside does not run this twice. Without
// a loaded list only the combo changes, and the next query() uses it.
void TfrmNmIBWDay::setOrder(int index) {
    {
        const QSignalBlocker b(m_cmbOrder);
        m_cmbOrder->setCurrentIndex(index);
    }
    if (!m_list.active()) return;
    // Resorting moves rows, so an open history would point at another worker; it is closed. The
    // photo cache is keyed by resident number and stays valid.
    closeHistory();
    m_list.setIndexFieldNames(fsDayOrderFields(index == 0 ? DayOrder::ByName : DayOrder::ByNumber));
    showFrom(0);
}

// Moves m_list's current record to `row` before reading, and leaves it there; removeTime's later
// isNull checks rely on that.
QString TfrmNmIBWDay::field(int row, const char* name) {
    m_list.setRecNo(row);
    return m_list.asString(QLatin1String(name));
}

// Clamps the first card so the last page is full. For example, 20 rows, 5 cards shown and top 18
// give 15. With 3 rows and 5 cards shown it gives 0. Photos for the visible rows are fetched
// before any card is filled. Cards past cardsShown() are hidden even when rows remain.
void TfrmNmIBWDay::showFrom(int top) {
    const int count = m_list.active() ? m_list.recordCount() : 0;
    const int shown = cardsShown();
    m_top = std::clamp(top, 0, std::max(0, count - shown));
    {
        const QSignalBlocker b(m_scroll);
        m_scroll->setValue(m_top);
    }
    fetchPhotos(m_top, std::min(count, m_top + shown));
    for (int i = 0; i < kBWDayCards; ++i) {
        const int row = m_top + i;
        fillCard(m_cards[i], i < shown && row < count ? row : -1);
    }
    m_lblPosition->setText(count > 0 ? QStringLiteral("%1/%2").arg(m_top + 1).arg(count)
                                     : QString());
    // Leaves the current record on the first shown row, as each fillCard moved it.
    if (count > 0) m_list.setRecNo(m_top);
}

// Fetches in one request the photos of rows [from, to) whose resident number is not cached yet. A
// number the store returns nothing for is cached as an empty DayPhotos, so it is not asked for
// again.
void TfrmNmIBWDay::fetchPhotos(int from, int to) {
    QStringList junos;
    for (int row = from; row < to; ++row) {
        const QString juno = field(row, "pliwdjuno");
        if (!m_photos.contains(juno)) junos << juno;
    }
    if (junos.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    QHash<QString, DayPhotos> found;
    // Cards without their photos are still worth seeing.
    if (!runGuarded(kMsgQueryFailed,
                    [&] { found = m_store.photos(g.gsMId, g.gsEcode, m_date, m_scode, junos); })) {
        // On failure nothing is cached, so the next showFrom() asks again.
        return;
    }
    for (const QString& juno : junos) m_photos.insert(juno, found.value(juno));
}

// Fills card `c` from `row`, or hides it and drops its photos when `row` is -1. The "dir" fields
// are corrected times and show with a "수정" prefix only when set. The buttons under a photo show
// only when that time exists. The zoom buttons are enabled only when a photo actually loaded.
void TfrmNmIBWDay::fillCard(BWDayCard& c, int row) {
    c.row = row;
    c.panel->setVisible(row >= 0);
    if (row < 0) {
        c.reg->clearPhoto();
        c.in->clearPhoto();
        c.out->clearPhoto();
        return;
    }
    m_list.setRecNo(row);
    const QString juno = m_list.asString(QStringLiteral("pliwdjuno"));
    const DayPhotos photos = m_photos.value(juno);
    c.reg->setPhoto(photos.reg, QStringLiteral("근로자 등록 사진"));
    c.in->setPhoto(photos.in, QStringLiteral("출근사진"));
    c.out->setPhoto(photos.out, QStringLiteral("퇴근사진"));
    c.name->setText(m_list.asString(QStringLiteral("lname")));
    c.juno->setText(ui::fsJunoShown(juno));
    const QVariant in = m_list.value(QStringLiteral("pliwdintime"));
    const QVariant out = m_list.value(QStringLiteral("plowdouttime"));
    c.inTime->setText(clock(in, m_date));
    c.outTime->setText(clock(out, m_date));
    const QString inDir = clock(m_list.value(QStringLiteral("pliwdintimedir")), m_date);
    const QString outDir = clock(m_list.value(QStringLiteral("plowdouttimedir")), m_date);
    c.inDir->setText(inDir.isEmpty() ? QString() : QStringLiteral("수정 ") + inDir);
    c.outDir->setText(outDir.isEmpty() ? QString() : QStringLiteral("수정 ") + outDir);
    const bool hasIn = !in.isNull();
    const bool hasOut = !out.isNull();
    for (QPushButton* b : {c.zoomIn, c.historyIn, c.deleteIn}) b->setVisible(hasIn);
    for (QPushButton* b : {c.zoomOut, c.historyOut, c.deleteOut}) b->setVisible(hasOut);
    c.zoomIn->setEnabled(c.in->hasPhoto());
    c.zoomOut->setEnabled(c.out->hasPhoto());
    c.zoomReg->setEnabled(c.reg->hasPhoto());
}

// Loads the reads of card `i`'s worker for arrival or departure, passing the resident number
// without dashes, and shows them as tiles in the history panel. The fetch comes first, so a
// failure leaves any open history as it was.
void TfrmNmIBWDay::openHistory(int i, bool arrival) {
    const int row = m_cards[i].row;
    if (row < 0) return;
    const QString card = field(row, arrival ? "pliwdtime1" : "plowdtime2");
    const QString name = field(row, "lname");
    const QString juno = field(row, "pliwdjuno");
    const QString rfcode = field(row, "rfcode");
    std::vector<HistoryRead> reads;
    const ui::SessionGlobals& g = ui::globals();
    if (!runGuarded(kMsgQueryFailed, [&] {
            reads = m_store.history(g.gsMId, m_scode, m_date, arrival, card, rfcode,
                                    QString(juno).remove(QLatin1Char('-')));
        })) {
        return;
    }
    closeHistory();
    m_history = std::move(reads);
    m_historyRow = row;
    m_historyArrival = arrival;
    // The first 8 characters of the resident number always show; the rest shows only when
    // gbJunoView is set, otherwise "******".
    m_lblHistoryWorker->setText(name + QStringLiteral("  ") + juno.left(8) +
                                (g.gbJunoView ? juno.mid(8) : QStringLiteral("******")) +
                                QStringLiteral(" (") + card + QStringLiteral(")"));
    m_lblHistoryTitle->setText(arrival ? QStringLiteral("출근이력") : QStringLiteral("퇴근이력"));
    m_lblHistoryTitle->setStyleSheet(arrival ? QStringLiteral("color: blue; font-weight: bold;")
                                             : QStringLiteral("color: red; font-weight: bold;"));
    auto* grid = static_cast<QGridLayout*>(m_tileArea->layout());
    for (int k = 0; k < int(m_history.size()); ++k) {
        BWDayHistoryTile t;
        t.panel = new QFrame(m_tileArea);
        t.panel->setFrameShape(QFrame::StyledPanel);
        t.panel->setFixedSize(kTileSize.width() + 12, kTileSize.height() + 52);
        t.photo = new ui::PhotoBox(kTileSize, kNoPhotoHint, t.panel);
        t.photo->setObjectName(QStringLiteral("imgHistory%1").arg(k));
        t.photo->setZoomMenu(true);
        t.photo->setPhoto(m_history[k].pic,
                          arrival ? QStringLiteral("출근사진") : QStringLiteral("퇴근사진"));
        connect(t.photo, &ui::PhotoBox::zoomRequested, this,
                [this](const QImage& picture) { m_zoom->showPhoto(picture); });
        // Keeps the text from position 11 on, the clock part when the time reads as "yyyy-MM-dd
        // HH:mm:ss".
        t.time = new QLabel(m_history[k].time.mid(11), t.panel);
        t.time->setAlignment(Qt::AlignCenter);
        t.choose = new QPushButton(QStringLiteral("사진변경"), t.panel);
        t.choose->setStyleSheet(QStringLiteral("padding: 0px; font-size: 8pt;"));
        t.choose->setObjectName(QStringLiteral("btnChoose%1").arg(k));
        t.choose->setAutoDefault(false);
        connect(t.choose, &QPushButton::clicked, this, [this, k] { chooseRead(k); });
        auto* v = new QVBoxLayout(t.panel);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(1);
        v->addWidget(t.photo, 0, Qt::AlignCenter);
        v->addWidget(t.time);
        v->addWidget(t.choose);
        // Tiles fill columns of kTilesPerColumn from top to bottom: tile 5 goes to row 1 of column
        // 1.
        grid->addWidget(t.panel, k % kTilesPerColumn, k / kTilesPerColumn);
        m_tiles.push_back(t);
    }
    // Showing the panel lowers cardsShown() by one, so the scroll range and the cards are rebuilt,
    // with m_top re-clamped.
    m_pnlHistory->show();
    layoutCards();
    showFrom(m_top);
}

// Safe to reach before buildHistory has run, through the null check. Deleting each tile's panel
// also takes it out of the tile grid. The cards are redrawn only when the panel was open, so
// clearDay's call on a closed panel costs nothing.
void TfrmNmIBWDay::closeHistory() {
    if (!m_pnlHistory) return;
    for (BWDayHistoryTile& t : m_tiles) delete t.panel;
    m_tiles.clear();
    m_history.clear();
    m_historyRow = -1;
    const bool wasOpen = m_pnlHistory->isVisibleTo(this);
    m_pnlHistory->hide();
    if (wasOpen) {
        layoutCards();
        showFrom(m_top);
    }
}

// Replaces the time and photo of the open history's worker with read `k`, after the user confirms.
// The read, the direction and the row are copied first because closeHistory() empties them.
void TfrmNmIBWDay::chooseRead(int k) {
    if (k < 0 || k >= int(m_history.size()) || m_historyRow < 0) return;
    const HistoryRead read = m_history[k];
    const bool arrival = m_historyArrival;
    const int row = m_historyRow;
    const QString text = field(row, "lname") +
                         (arrival ? QStringLiteral(" 의 출근시간과 사진을 ")
                                  : QStringLiteral(" 의 퇴근시간과 사진을 ")) +
                         read.time + QStringLiteral(" 시간/사진으로 변경하시겠습니까?");
    if (ui::fnMsgBox(text, QStringLiteral("변경"), QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Question) != QMessageBox::Ok) {
        return;
    }
    const ui::TermRead term{arrival, m_date, read.time, read.card, read.ident};
    const ui::DayWorker worker{field(row, "pliwdjuno"), field(row, "asucode"), field(row, "accode"),
                               field(row, "aocode")};
    const ui::SessionGlobals& g = ui::globals();
    bool gone = false;
    // A read that is gone is caught inside the guarded block, so it gets its own message instead
    // of the general failure message.
    if (!runGuarded(kMsgWorkFailed, [&] {
            try {
                m_reads.putOnDay(g.gsMId, g.gsEcode, m_scode, term, worker, arrival);
            } catch (const ui::ReadGoneError&) {
                gone = true;
            }
        })) {
        return;
    }
    if (gone) {
        ui::fnMsgBox(ui::kMsgReadGone, kBWDayCaption);
        return;
    }
    // query() resets the position to the first card, so the old position is restored afterwards
    // (and clamped if rows changed).
    closeHistory();
    const int top = m_top;
    query();
    showFrom(top);
    ui::fnMsgBox(kMsgChosen, kBWDayCaption);
}

// Deletes card `i`'s arrival or departure. "Yes" deletes and also passes the cleared read to the
// store; "No" deletes with no cleared read; "Cancel" or closing the box does nothing.
void TfrmNmIBWDay::removeTime(int i, bool arrival) {
    const int row = m_cards[i].row;
    if (row < 0) return;
    const QString kind = arrival ? kArrival : kDeparture;
    const QString text =
        kind + QStringLiteral(" 출역데이터를 삭제하시겠습니까?") + QStringLiteral("\r\r") +
        QStringLiteral("출역한 사진자료도 모두 삭제됩니다!") + QStringLiteral("\r\r") +
        QStringLiteral("해당 근로자를 삭제하고 카드사진을 다시 끌어오려면 ") +
        QStringLiteral("\"예(Y)\" ") + QStringLiteral("\r\r") +
        QStringLiteral("해당 근로자만 삭제하려면 ") + QStringLiteral("\"아니오(N)\"") +
        QStringLiteral(" 를 선택하십시오");
    const auto answer = ui::fnMsgBox(text, QStringLiteral("삭제"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Question);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    const ui::SessionGlobals& g = ui::globals();
    const QString juno = field(row, "pliwdjuno");
    const QString rfcode = field(row, "rfcode");
    // m_list's current record is still `row`, left there by the field() calls above. The store is
    // told whether the other time exists.
    const bool hasIn = !m_list.isNull(QStringLiteral("pliwdintime"));
    const bool hasOut = !m_list.isNull(QStringLiteral("plowdouttime"));
    ClearedRead cleared;
    // The cleared read's card is that time's card field, or rfcode when the field is blank. Its
    // identifiers are rfcode (when set) followed by the resident number without dashes.
    cleared.card = field(row, arrival ? "pliwdtime1" : "plowdtime2");
    if (cleared.card.trimmed().isEmpty()) cleared.card = rfcode;
    cleared.time = stamp(
        m_list.value(arrival ? QStringLiteral("pliwdintime") : QStringLiteral("plowdouttime")));
    if (!rfcode.isEmpty()) cleared.idents << rfcode;
    cleared.idents << QString(juno).remove(QLatin1Char('-'));
    const DayRowKey key{g.gsMId, g.gsEcode, m_date, m_scode, juno};
    const ClearedRead* clear = answer == QMessageBox::Yes ? &cleared : nullptr;
    if (!runGuarded(kMsgWorkFailed, [&] {
            if (arrival) {
                m_store.removeArrival(key, hasOut, clear);
            } else {
                m_store.removeDeparture(key, hasIn, clear);
            }
        })) {
        return;
    }
    // As in chooseRead, the position is kept across the reload.
    const int top = m_top;
    query();
    showFrom(top);
    ui::fnMsgBox(kMsgRemoved, kBWDayCaption);
}

// Saves the memo for the loaded day's date and site; it refuses until a query has succeeded.
void TfrmNmIBWDay::saveRemark() {
    if (m_scode.isEmpty()) {
        ui::fnMsgBox(ui::kMsgQueryFirst, kBWDayCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString text = m_memo->toPlainText();
    if (!runGuarded(kMsgWorkFailed,
                    [&] { m_remarks.save(g.gsMId, g.gsEcode, m_date, m_scode, text); })) {
        return;
    }
    ui::fnMsgBox(kMsgRemarkSaved, kBWDayCaption);
}

// Opens the unregistered-card screen beside this one. The callback reads the date box and the
// picker each time it is called, not the loaded day, so it follows their current values.
workers::TfrmNMIMiCard* TfrmNmIBWDay::openUnregistered() {
    return workers::TfrmNMIMiCard::openBeside(this, [this] {
        return workers::MiCardDay{workDate(), m_picker->scode()};
    });
}

// A strip resize recomputes how many cards fit: n cards need 168n + 4(n - 1) pixels, so n = (width
// + 4) / 172, at least 1; a width of 860 fits 5. Returning false lets the strip still handle its
// resize.
bool TfrmNmIBWDay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::Resize) {
        const int fit = std::max(1, (m_strip->width() + kCardSpacing) / (kCardWidth + kCardSpacing));
        if (fit != m_fit) {
            m_fit = fit;
            // The worker whose history is open stays in view.
            int top = m_top;
            // The worker whose history is open stays in view. With top 10, 3 cards shown and
            // history row 14, top becomes 12.
            if (m_historyRow >= top + cardsShown()) top = m_historyRow - cardsShown() + 1;
            layoutCards();
            showFrom(top);
        }
        return false;
    }
    // A wheel event on the strip or on any card moves one card: down goes forward, up goes back.
    // The event is always consumed, even with no vertical movement.
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0) showFrom(m_top + (dy < 0 ? 1 : -1));
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::daily
