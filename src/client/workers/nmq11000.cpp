/*
 * Prints the chosen workers' ID cards: open fills the card list from the store's card query, or
 * setCards supplies the list directly. report copies that list and the company name into a
 * FreeReport whose paint closure draws one page's cards, each at the origin cardSpot gives for its
 * index, so preview and writePdf draw the same cards. drawCard places every element from fixed
 * millimetre rectangles that the ReportCanvas converts with px.
 */
#include "workers/nmq11000.h"

#include <QFontDatabase>
#include <QPainter>

#include "common/base_screen.h"
#include "common/globals.h"
#include "common/photo.h"
#include "remote/dataset.h"
#include "workers/labor_lookup_rules.h"
#include "workers/labor_lookup_store.h"

namespace pomini::workers {
namespace {

const QString kCardCaption = QStringLiteral("사원증");

// The elements of a card in mm from the card's top-left corner.
const QRectF kFrame(2.9, 2.4, 55.0, 78.8);
// Each rectangle is relative to the card, so drawCard only has to translate it by the card's
// origin on the page.
const QRectF kCompany(4.5, 4.5, 51.9, 5.8);
const QRectF kPhotoFrame(13.2, 18.0, 35.5, 31.5);
const QRectF kPlaceholder(20.9, 23.3, 18.8, 4.5);
const QRectF kPhoto(13.8, 18.5, 34.4, 30.4);
const QRectF kName(4.5, 54.5, 51.3, 5.3);
const QRectF kSite(5.3, 64.6, 50.5, 5.0);
const QRectF kCardNo(5.3, 73.6, 50.5, 5.8);
constexpr double kFramePenMm = 0.5;  // two screen pixels
constexpr double kThinPenMm = 0.26;

void drawText(QPainter& p, const ui::ReportCanvas& c, const QRectF& mm, const QString& text,
              double pt, bool bold, Qt::Alignment align) {
    // The family is looked up in the font database on every call.
    p.setFont(c.font(TfrmNMQ11000::cardFontFamily(), pt, bold));
    // Text is centred vertically in its box, and TextDontClip lets a long name or card number run
    // past the box instead of being cut off.
    p.drawText(c.px(mm), int(align | Qt::AlignVCenter) | Qt::TextDontClip, text);
}

void drawCard(QPainter& p, const ui::ReportCanvas& c, const QPointF& origin, const QString& company,
              const IdCard& card) {
    auto at = [&](const QRectF& r) { return r.translated(origin); };
    p.setBrush(Qt::NoBrush);
    // The frame's pen stays inside its bounds.
    p.setPen(c.pen(kFramePenMm));
    // The stroke is centred on the path, so insetting by half the pen width on each side keeps the
    // outer edge on kFrame: the 55.0 mm wide frame is drawn as a 54.5 mm wide path.
    const double half = kFramePenMm / 2;
    p.drawRect(c.px(at(kFrame).adjusted(half, half, -half, -half)));
    p.setPen(QPen(Qt::black));
    drawText(p, c, at(kCompany), company, 14, true, Qt::AlignHCenter);
    p.setPen(c.pen(kThinPenMm));
    p.drawRect(c.px(at(kPhotoFrame)));
    p.setPen(QPen(Qt::black));
    // The placeholder text is drawn first and kPhoto's rectangle contains it, so a loaded photo is
    // painted over the text.
    drawText(p, c, at(kPlaceholder), QStringLiteral("< 사  진 >"), 10, false, Qt::AlignLeft);
    if (!card.photo.isNull()) p.drawImage(c.px(at(kPhoto)), card.photo);
    drawText(p, c, at(kName), card.lname, 13, true, Qt::AlignHCenter);
    drawText(p, c, at(kSite), card.sname, 11, true, Qt::AlignHCenter);
    drawText(p, c, at(kCardNo), QStringLiteral("( ") + card.rfcode + QStringLiteral(" )"), 14, true,
             Qt::AlignHCenter);
}

}  // namespace

TfrmNMQ11000::TfrmNMQ11000(remote::Connection& connection, QWidget* parent)
    : QObject(parent), m_connection(connection), m_parent(parent) {
    setObjectName(QStringLiteral("frmNMQ11000"));
}

QString TfrmNMQ11000::cardFontFamily() {
    const QStringList families = QFontDatabase::families();
    for (const QString& f : {QStringLiteral("GulimChe"), QStringLiteral("굴림체")}) {
        if (families.contains(f)) return f;
    }
    return QStringLiteral("NanumGothicCoding");
}

bool TfrmNMQ11000::open() {
    const auto& g = ui::globals();
    m_company = g.gsEName;
    m_cards.clear();
    remote::DataSet set;
    LaborLookupStore store(m_connection);
    // m_cards is already cleared, so a failed read leaves no cards, while m_company still takes
    // the session's name.
    if (!ui::pRunGuarded(kMsgCardsQueryFailed, kCardCaption,
                         [&] { store.openCards(set, {g.gsMId, g.gsEcode, g.gsUser}); })) {
        return false;
    }
    for (set.first(); !set.eof(); set.next()) {
        IdCard card{set.asString(QStringLiteral("lname")), set.asString(QStringLiteral("sname")),
                    set.asString(QStringLiteral("rfcode")), {}};
        const QString mark = set.asString(QStringLiteral("lpmflag"));
        // Only terminal photos ("M") are cut to the face.
        ui::pQRImageEditing(set, QStringLiteral("lpphoto"), card.photo, mark,
                            mark != QLatin1String("M"));
        m_cards << card;
    }
    return true;
}

void TfrmNMQ11000::setCards(QList<IdCard> cards, QString company) {
    m_cards = std::move(cards);
    m_company = std::move(company);
}

ui::FreeReport TfrmNMQ11000::report() const {
    ui::FreeReport r;
    r.title = QStringLiteral("사원증");
    r.pageCount = cardPageCount(int(m_cards.size()));
    const QList<IdCard> cards = m_cards;
    const QString company = m_company;
    // cards and company are captured by value, so the report still paints the same cards after
    // this object changes its list or goes away.
    r.paint = [cards, company](QPainter& p, const ui::ReportCanvas& c, int page) {
        // Page n draws indexes n*kCardsPerPage up to the next page's first, capped at the list
        // size: with nine per page and 20 cards, page 2 draws cards 18 and 19.
        for (int i = page * kCardsPerPage; i < std::min<int>(cards.size(), (page + 1) * kCardsPerPage);
             ++i) {
            drawCard(p, c, cardSpot(i).originMm, company, cards[i]);
        }
    };
    return r;
}

void TfrmNMQ11000::preview() { ui::previewFreeReport(report(), m_parent); }

bool TfrmNMQ11000::writePdf(const QString& path, QString* error) const {
    return ui::writeFreeReportPdf(report(), path, error);
}

}  // namespace pomini::workers
