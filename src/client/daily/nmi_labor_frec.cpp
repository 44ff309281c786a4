/*
 * Shows a site's terminal reads for a chosen period as a fixed set of kFRecCards cards, each with
 * the read photo, the matched registered photo, the recognised worker and the worker entered by
 * hand. The constructor opens the site list and selects the first site, and "조회하기" calls load,
 * which opens m_reads for the current site and dates and sizes the scroll bar. showFrom chooses
 * the window of rows, fetchPhotos fetches in one call the photos not yet cached in m_photos, and
 * fillCard paints each card. The m_reads cursor is shared by these steps and is moved row by row
 * while they work. eventFilter turns a double-click on a photo into a zoom and the mouse wheel
 * into a one-row scroll.
 */
#include "daily/nmi_labor_frec.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/edits.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/photo.h"
#include "common/photo_view.h"

namespace pomini::daily {
namespace {

const QString kSiteTitle = QStringLiteral("현장정보 얼굴인식/노무진행 현장");
const QString kCardHint = QStringLiteral("사진을 더블 클릭하면 확대됩니다.");
const QString kReadHint = QStringLiteral("출/퇴근 사진");
const QString kRegHint = QStringLiteral("자동 인식된 근로자 등록 사진");
const QString kNoPhotoHint = QStringLiteral("직원관리 등록 사진");
const QString kMsgQueryFailed = QStringLiteral("조회 작업을 정상적으로 수행하지 못했습니다.");
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
// Labels are fixed to this size and pictures are scaled 2 pixels smaller each way, so they fit
// inside the labels' one-pixel box frame.
const QSize kPhotoSize(84, 104);

QLabel* valueLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // Selectable, so a number on a card can be copied.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// "2026-03-01 07:35:12" as this screen writes dates.
QString shownTime(const QString& at) {
    // Every dash becomes a dot; the space and the colons of the time stay as they are.
    QString t = at;
    return t.replace(QLatin1Char('-'), QLatin1Char('.'));
}

// A worker number from a tablet as this user may see it.
QString shownJuno(const QString& number) {
    // A blank or all-space number gives an empty text, which fillCard then hides together with its
    // caption.
    if (number.trimmed().isEmpty()) return {};
    return ui::fsJunoShown(fsJunoWithDash(number));
}

}  // namespace

TfrmNMILaborFRec::TfrmNMILaborFRec(remote::Connection& connection, QString termLink,
                                   QWidget* parent)
    : TfrmBaseScreen(parent), m_store(connection, std::move(termLink)) {
    // Widgets come before clearReads, which touches the labels, the scroll bar, every card and the
    // zoom panel.
    setObjectName(QStringLiteral("frmNMILaborFRec"));
    setWindowTitle(kFRecCaption);
    m_sites.setObjectName(QStringLiteral("cdsSite"));
    m_reads.setObjectName(QStringLiteral("cdsFRec"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildSites());
    layout->addWidget(buildCards(), 1);

    m_pnlZoom = new ui::PhotoZoomPanel(this);
    m_imgZoom = m_pnlZoom->imageLabel();

    const ui::SessionGlobals& g = ui::globals();
    // gsDate is expected as yyyyMMdd; an empty or malformed value falls back to the system date.
    QDate today = QDate::fromString(g.gsDate, QStringLiteral("yyyyMMdd"));
    if (!today.isValid()) today = QDate::currentDate();
    {
        // Blocked, so the coupling handlers from buildCards don't fire; both ends are set here
        // explicitly, with the start kFRecPeriodDays before today.
        const QSignalBlocker b1(m_dtpFrom), b2(m_dtpTo);
        m_dtpFrom->setDate(today.addDays(-kFRecPeriodDays));
        m_dtpTo->setDate(today);
    }
    clearReads();
    resize(sizeHint());

    // The list of sites is there when the screen opens.
    if (m_store.openSites(m_sites, g.gsMId, g.gHyunchk ? g.gsScode : QString())) {
        // If the open fails, m_sites stays inactive and load returns at once.
        m_sites.first();
        syncGrid(m_grid);
        siteMoved();
    }
}

QSize TfrmNMILaborFRec::sizeHint() const { return {1180, 800}; }

QWidget* TfrmNMILaborFRec::buildSites() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSites"));
    auto* title = new QLabel(kSiteTitle, panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    m_edtSearch = new QLineEdit(panel);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_siteModel = new remote::DataSetModel(&m_sites, this);
    m_grid = new QTableView(panel);
    m_grid->setObjectName(QStringLiteral("dgrdSite"));
    ui::pBindGrid(m_grid, m_siteModel,
                  {{QStringLiteral("sname"), QStringLiteral("현장명"), 170},
                   {QStringLiteral("scode"), QStringLiteral("현장코드"), 70, Qt::AlignCenter}},
                  [this](int row) {
                      // Moving the cursor fires currentChanged, so picking another row clears the
                      // reads shown for the previous site.
                      if (m_sites.recNo() != row) m_sites.setRecNo(row);
                  });
    m_grid->setFixedWidth(262);
    panel->setFixedWidth(262);
    connect(&m_sites, &remote::DataSet::currentChanged, this, [this] { siteMoved(); });
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An empty box or a closed list leaves the cursor where it is.
        if (!m_sites.active() || text.isEmpty()) return;
        m_sites.setIndexFieldNames(QStringLiteral("sname"));
        // The jump goes to the nearest sname in index order, which may also fire currentChanged
        // and clear the shown reads.
        m_sites.findNearest({text});
        syncGrid(m_grid);
    });
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("검색"), panel));
    search->addWidget(m_edtSearch, 1);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(title);
    v->addLayout(search);
    v->addWidget(m_grid, 1);
    return panel;
}

QWidget* TfrmNMILaborFRec::buildCards() {
    auto* panel = new QWidget(this);
    m_dtpFrom = new ui::DateBox(panel);
    m_dtpTo = new ui::DateBox(panel);
    m_dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    m_dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {m_dtpFrom, m_dtpTo}) {
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
    }
    // Either end moves the other: the period is always three days long.
    connect(m_dtpFrom, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // The blocker keeps the other edit's handler from bouncing the change back; setting the
        // start to D puts the end at D plus kFRecPeriodDays.
        const QSignalBlocker b(m_dtpTo);
        m_dtpTo->setDate(d.addDays(kFRecPeriodDays));
    });
    connect(m_dtpTo, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        const QSignalBlocker b(m_dtpFrom);
        m_dtpFrom->setDate(d.addDays(-kFRecPeriodDays));
    });
    auto* btnQuery = new QPushButton(QStringLiteral("조회하기"), panel);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setAutoDefault(false);
    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    m_lblSite = valueLabel(QStringLiteral("lblSite"), panel);
    m_lblSite->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e79;"));
    m_lblCount = valueLabel(QStringLiteral("lblCount"), panel);
    QPushButton* close = makeCloseButton(panel);
    close->setText(QStringLiteral("작업종료"));
    close->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("출/퇴근 기간"), panel));
    top->addWidget(m_dtpFrom);
    top->addWidget(new QLabel(QStringLiteral("~"), panel));
    top->addWidget(m_dtpTo);
    top->addWidget(btnQuery);
    top->addSpacing(12);
    top->addWidget(m_lblSite, 1);
    top->addWidget(m_lblCount);
    top->addSpacing(12);
    top->addWidget(close);

    m_cardArea = new QWidget(panel);
    m_cardArea->setObjectName(QStringLiteral("pnlCards"));
    m_cardArea->setToolTip(kCardHint);
    // Wheel events over the gaps between cards reach eventFilter through this filter.
    m_cardArea->installEventFilter(this);
    auto* cards = new QVBoxLayout(m_cardArea);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(3);
    // The card widgets are made once and refilled while scrolling; no widget is created per read.
    for (int i = 0; i < kFRecCards; ++i) {
        m_cards[i] = buildCard(i, m_cardArea);
        cards->addWidget(m_cards[i].panel);
    }
    m_scroll = new QScrollBar(Qt::Vertical, panel);
    m_scroll->setObjectName(QStringLiteral("sbCards"));
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        // showFrom sets the value with signals blocked, so only moves made by the user arrive
        // here, and a move to the shown row is ignored.
        if (v != m_top) showFrom(v);
    });
    auto* body = new QHBoxLayout;
    body->addWidget(m_cardArea, 1);
    body->addWidget(m_scroll);

    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addLayout(body, 1);
    return panel;
}

FRecCard TfrmNMILaborFRec::buildCard(int i, QWidget* parent) {
    FRecCard c;
    c.panel = new QFrame(parent);
    c.panel->setObjectName(QStringLiteral("pnlCard%1").arg(i));
    c.panel->setFrameShape(QFrame::StyledPanel);
    c.panel->setToolTip(kCardHint);
    // The panel carries no frecCard property, so here only the wheel is handled; a double-click
    // needs one of the photo labels.
    c.panel->installEventFilter(this);
    // An empty card keeps its place: six rows whatever the count.
    QSizePolicy keep = c.panel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    c.panel->setSizePolicy(keep);
    auto photo = [&](const QString& name, int which) {
        auto* l = new QLabel(c.panel);
        l->setObjectName(name.arg(i));
        l->setFixedSize(kPhotoSize);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        // eventFilter reads these two properties back to know the card and the picture: 0 is the
        // read photo, 1 the registered photo.
        l->setProperty("frecCard", i);
        l->setProperty("frecWhich", which);
        l->installEventFilter(this);
        return l;
    };
    c.imgRead = photo(QStringLiteral("imgRead%1"), 0);
    c.imgReg = photo(QStringLiteral("imgReg%1"), 1);
    c.kind = valueLabel(QStringLiteral("lblKind%1").arg(i), c.panel);
    c.time = valueLabel(QStringLiteral("lblTime%1").arg(i), c.panel);
    c.rate = valueLabel(QStringLiteral("lblRate%1").arg(i), c.panel);
    c.seekTitle = new QLabel(QStringLiteral("인식 근로자"), c.panel);
    c.inputTitle = new QLabel(QStringLiteral("확인(입력) 근로자"), c.panel);
    for (QLabel* t : {c.seekTitle, c.inputTitle}) {
        t->setStyleSheet(QStringLiteral("font-weight: bold; color: #404040;"));
    }
    c.seekJuno = valueLabel(QStringLiteral("lblSeekJuno%1").arg(i), c.panel);
    c.seekName = valueLabel(QStringLiteral("lblSeekName%1").arg(i), c.panel);
    c.inputJuno = valueLabel(QStringLiteral("lblInputJuno%1").arg(i), c.panel);
    c.inputName = valueLabel(QStringLiteral("lblInputName%1").arg(i), c.panel);
    c.inputCard = valueLabel(QStringLiteral("lblInputCard%1").arg(i), c.panel);
    c.same = valueLabel(QStringLiteral("lblSame%1").arg(i), c.panel);
    c.same->setStyleSheet(QStringLiteral("color: #2e7d32; font-weight: bold;"));

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);
    auto pair = [&](const QString& caption, QLabel* value, int row, int col) {
        auto* cap = new QLabel(caption, c.panel);
        cap->setStyleSheet(QStringLiteral("color: #707070;"));
        // Keyed by the value label, so fillCard can hide a caption whenever its value is empty.
        c.captions.insert(value, cap);
        g->addWidget(cap, row, col);
        g->addWidget(value, row, col + 1);
    };
    g->addWidget(c.kind, 0, 0);
    g->addWidget(c.time, 0, 1, 1, 3);
    g->addWidget(c.rate, 0, 4, 1, 2);
    g->addWidget(c.seekTitle, 1, 0, 1, 2);
    pair(QStringLiteral("주민등록번호"), c.seekJuno, 2, 0);
    pair(QStringLiteral("이름"), c.seekName, 3, 0);
    g->addWidget(c.inputTitle, 1, 2, 1, 2);
    pair(QStringLiteral("주민등록번호"), c.inputJuno, 2, 2);
    pair(QStringLiteral("이름"), c.inputName, 3, 2);
    pair(QStringLiteral("고유번호"), c.inputCard, 4, 2);
    g->addWidget(c.same, 2, 4, 2, 2);
    // The same columns on every card, so that the cards read as a table.
    g->setColumnMinimumWidth(0, 80);
    g->setColumnMinimumWidth(1, 130);
    g->setColumnMinimumWidth(2, 70);
    g->setColumnMinimumWidth(3, 130);
    g->setColumnStretch(5, 1);
    g->setRowStretch(5, 1);

    auto* h = new QHBoxLayout(c.panel);
    h->setContentsMargins(4, 3, 4, 3);
    h->addWidget(c.imgRead);
    h->addWidget(c.imgReg);
    h->addSpacing(6);
    h->addLayout(g, 1);
    return c;
}

QString TfrmNMILaborFRec::fromDate() const {
    // The store receives the period as yyyyMMdd text.
    return m_dtpFrom->date().toString(QStringLiteral("yyyyMMdd"));
}

QString TfrmNMILaborFRec::toDate() const {
    return m_dtpTo->date().toString(QStringLiteral("yyyyMMdd"));
}

void TfrmNMILaborFRec::siteMoved() {
    // Another site: what was shown belongs to the one before.
    if (m_reads.active() || !m_lblSite->text().isEmpty()) clearReads();
}

void TfrmNMILaborFRec::clearReads() {
    m_reads.close();
    // m_photos is keyed by row number, so it must be emptied whenever m_reads closes, or the
    // photos of old rows would appear on new ones.
    m_photos.clear();
    m_readScode.clear();
    m_lblSite->clear();
    m_lblCount->setText(kFRecCountPrefix + QStringLiteral("0"));
    m_top = 0;
    {
        const QSignalBlocker b(m_scroll);
        // A 0..0 range leaves nothing to scroll.
        m_scroll->setRange(0, 0);
    }
    // Row -1 hides each card and drops its images.
    for (FRecCard& c : m_cards) fillCard(c, -1);
    m_pnlZoom->hide();
}

void TfrmNMILaborFRec::load() {
    if (!m_sites.active() || m_sites.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_sites.asString(QStringLiteral("scode"));
    const QString sname = m_sites.asString(QStringLiteral("sname"));
    clearReads();
    // On failure the screen stays in the cleared state clearReads left.
    if (!runGuarded(kMsgQueryFailed, [&] {
            m_store.openReads(m_reads, g.gsMId, g.gsEcode, scode, fromDate(), toDate());
        })) {
        return;
    }
    // Photo fetches made while scrolling use the site the reads came from.
    m_readScode = scode;
    m_lblSite->setText(sname);
    m_lblCount->setText(kFRecCountPrefix + QString::number(m_reads.recordCount()));
    {
        const QSignalBlocker b(m_scroll);
        // The highest value shows the last full window: 20 reads with kFRecCards of 6 give 0..14,
        // and fewer reads than cards give 0..0.
        m_scroll->setRange(0, std::max(0, m_reads.recordCount() - kFRecCards));
        m_scroll->setPageStep(kFRecCards);
    }
    showFrom(0);
}

void TfrmNMILaborFRec::showFrom(int top) {
    const int count = m_reads.active() ? m_reads.recordCount() : 0;
    // Out-of-range requests are pulled back in, so a wheel step past either end just redraws the
    // same window.
    m_top = std::clamp(top, 0, std::max(0, count - kFRecCards));
    {
        const QSignalBlocker b(m_scroll);
        m_scroll->setValue(m_top);
    }
    // Photos are fetched before filling so that the cards find them in the cache.
    fetchPhotos(m_top, std::min(count, m_top + kFRecCards));
    for (int i = 0; i < kFRecCards; ++i) {
        const int row = m_top + i;
        fillCard(m_cards[i], row < count ? row : -1);
    }
    // fetchPhotos and fillCard leave the cursor on the last row they visited; it is put back on
    // the first shown row.
    if (count > 0) m_reads.setRecNo(m_top);
}

// Only rows missing from m_photos are sent, so scrolling back costs no new query.
void TfrmNMILaborFRec::fetchPhotos(int from, int to) {
    std::vector<LowRateKey> keys;
    std::vector<int> rows;
    for (int row = from; row < to; ++row) {
        if (m_photos.contains(row)) continue;
        m_reads.setRecNo(row);
        keys.push_back({m_reads.asString(QStringLiteral("kind")),
                        m_reads.asString(QStringLiteral("plinal")),
                        m_reads.asString(QStringLiteral("plintime")),
                        m_reads.asString(QStringLiteral("plbigo")),
                        m_reads.asString(QStringLiteral("seekjuno"))});
        rows.push_back(row);
    }
    if (keys.empty()) return;
    const ui::SessionGlobals& g = ui::globals();
    std::vector<LowRatePhotos> found;
    // Cards without their photos are still worth seeing.
    if (!runGuarded(kMsgQueryFailed,
                    [&] { found = m_store.photos(g.gsMId, g.gsEcode, m_readScode, keys); })) {
        return;
    }
    // Results are matched to rows by position, so found must hold one entry per key in the same
    // order.
    for (std::size_t i = 0; i < rows.size(); ++i) m_photos.insert(rows[i], found[i]);
}

void TfrmNMILaborFRec::setPhoto(QLabel* image, const QImage& picture, const QString& hint) {
    if (picture.isNull()) {
        // The placeholder of a missing photo.
        static const QPixmap placeholder = ui::fpPhotoPlaceholder(kPhotoSize - QSize(2, 2));
        image->setPixmap(placeholder);
        image->setToolTip(kNoPhotoHint);
        return;
    }
    image->setPixmap(QPixmap::fromImage(picture).scaled(
        kPhotoSize - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setToolTip(hint);
}

void TfrmNMILaborFRec::fillCard(FRecCard& c, int row) {
    // A row of -1 also makes zoom ignore the card.
    c.row = row;
    c.panel->setVisible(row >= 0);
    if (row < 0) {
        c.read = QImage();
        c.registered = QImage();
        return;
    }
    m_reads.setRecNo(row);
    auto field = [this](const char* name) { return m_reads.asString(QLatin1String(name)); };
    // A row that isn't cached gets empty photos, which decode to null images and so show the
    // placeholder.
    const LowRatePhotos photos = m_photos.value(row);
    c.read = ui::fiDecodePhoto(photos.read);
    c.registered = ui::fiDecodePhoto(photos.registered);
    setPhoto(c.imgRead, c.read, kReadHint);
    setPhoto(c.imgReg, c.registered, kRegHint);

    const QString kind = field("pligubn");
    c.kind->setText(kind);
    const QString colour =
        kind == QStringLiteral("출근") ? QStringLiteral("#d00000") : QStringLiteral("#0030c0");
    c.kind->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour));
    c.time->setText(shownTime(field("plintime")));
    c.time->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    const QString rate = field("seekper");
    // An empty rate gives an empty text, so the rate label hides.
    c.rate->setText(rate.isEmpty() ? QString() : QStringLiteral("인식율 ") + rate);

    const QString seek = field("seekjuno");
    c.seekJuno->setText(shownJuno(seek));
    // A recognised number of nobody names nobody.
    c.seekName->setText(field("seekname"));
    c.inputJuno->setText(shownJuno(field("inputjuno")));
    c.inputName->setText(field("inputname"));
    c.inputCard->setText(field("inputno"));
    // One person when the numbers agree: two workers may share a name.
    QString entered = field("inputjuno");
    // The dashes are removed so that a dashed number equals the same digits written without them.
    if (entered.isEmpty()) entered = field("inputljuno").remove(QLatin1Char('-'));
    // Two empty numbers never count as the same person.
    const bool same = !seek.isEmpty() && seek == entered;
    c.same->setText(same ? kFRecSame : QString());

    for (QLabel* value : {c.kind, c.time, c.rate, c.seekJuno, c.seekName, c.inputJuno, c.inputName,
                          c.inputCard, c.same}) {
        // Empty values hide with their captions, so a card shows only what the read carries.
        const bool shown = !value->text().isEmpty();
        value->setVisible(shown);
        if (QLabel* cap = c.captions.value(value)) cap->setVisible(shown);
    }
    // isVisibleTo is measured against the card, so the answer holds even while the card or the
    // screen is not yet shown.
    c.seekTitle->setVisible(c.seekJuno->isVisibleTo(c.panel) || c.seekName->isVisibleTo(c.panel));
    c.inputTitle->setVisible(c.inputJuno->isVisibleTo(c.panel) ||
                             c.inputName->isVisibleTo(c.panel) ||
                             c.inputCard->isVisibleTo(c.panel));
}

void TfrmNMILaborFRec::zoom(int i, int which) {
    // Out-of-range indexes and empty cards are ignored, as is a card whose picture is null.
    if (i < 0 || i >= kFRecCards || m_cards[i].row < 0) return;
    const QImage& picture = which == 0 ? m_cards[i].read : m_cards[i].registered;
    if (picture.isNull()) return;
    m_pnlZoom->showPhoto(picture);
}

bool TfrmNMILaborFRec::eventFilter(QObject* watched, QEvent* event) {
    // Only the photo labels carry frecCard; the double-click is consumed after the zoom.
    if (event->type() == QEvent::MouseButtonDblClick && watched->property("frecCard").isValid()) {
        zoom(watched->property("frecCard").toInt(), watched->property("frecWhich").toInt());
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Each wheel event scrolls exactly one row whatever its size: turning down (a negative y)
        // moves forward, turning up moves back.
        if (dy != 0) showFrom(m_top + (dy < 0 ? 1 : -1));
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::daily
