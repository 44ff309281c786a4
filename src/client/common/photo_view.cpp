/*
 * Provides two widgets for photos on attendance screens. PhotoBox is a fixed-size label that keeps
 * the full decoded image and shows it scaled, or a drawn placeholder when there is none.
 * PhotoZoomPanel is a frame, created as a child of a screen, that shows an enlarged image.
 * PhotoBox only emits zoomRequested with its image; connecting that signal to showPhoto is the
 * caller's job. The panel filters its own mouse events and its label's to tell a drag, which moves
 * it, from a click, which closes it.
 */
#include "common/photo_view.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/photo.h"

namespace pomini::ui {
namespace {

const QString kZoomHint = QStringLiteral("사진을 클릭하면 화면이 닫힙니다.");
const QString kZoomMenu = QStringLiteral("사진확대");
constexpr int kZoomMinWidth = 320;

}  // namespace

// The proportions follow `size`. The head is a circle with radius 20 % of the shorter side,
// centred at 36 % of the height. The shoulders are the upper half of an ellipse spanning 60 % to
// 95 % of the height.
QPixmap fpPhotoPlaceholder(const QSize& size) {
    QPixmap pm(size);
    pm.fill(QColor(0xe8, 0xec, 0xf0));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0xba, 0xc4));
    const int w = pm.width();
    const int h = pm.height();
    const double r = std::min(w, h) * 0.2;
    p.drawEllipse(QPointF(w / 2.0, h * 0.36), r, r);
    p.drawChord(QRectF(w * 0.14, h * 0.6, w * 0.72, h * 0.7), 0, 180 * 16);
    return pm;
}

PhotoBox::PhotoBox(const QSize& size, const QString& placeholderHint, QWidget* parent)
    : QLabel(parent), m_placeholderHint(placeholderHint) {
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    // Starts on the placeholder, so the box has its picture and hint before any photo is set.
    clearPhoto();
}

void PhotoBox::setPhoto(const QByteArray& bytes, const QString& hint) {
    // Empty bytes skip decoding. Bytes that fail to decode also give a null image, and both cases
    // show the placeholder.
    setImage(bytes.isEmpty() ? QImage() : fiDecodePhoto(bytes), hint);
}

void PhotoBox::setImage(const QImage& picture, const QString& hint) {
    // The full-resolution picture is kept rather than the scaled pixmap, so a zoom shows it at its
    // own size.
    m_image = picture;
    // Leaves one pixel on each side for the Box frame.
    const QSize room = size() - QSize(2, 2);
    if (picture.isNull()) {
        setPixmap(fpPhotoPlaceholder(room));
        setToolTip(m_placeholderHint);
        return;
    }
    setPixmap(
        QPixmap::fromImage(picture).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setToolTip(hint);
}

void PhotoBox::clearPhoto() { setImage(QImage(), QString()); }

void PhotoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit doubleClicked();
    // doubleClicked fires even on the placeholder; zoomRequested fires only when a photo is shown.
    if (hasPhoto()) emit zoomRequested(m_image);
}

void PhotoBox::contextMenuEvent(QContextMenuEvent* event) {
    // Without the menu turned on, or with no photo, QLabel's own handling applies.
    if (!m_zoomMenu || !hasPhoto()) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    // The menu runs modally inside exec, so the box captured by the lambda is alive whenever the
    // action can fire.
    menu.addAction(kZoomMenu, this, [this] { emit zoomRequested(m_image); });
    menu.exec(event->globalPos());
}

PhotoZoomPanel::PhotoZoomPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlZoom"));
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("QFrame#pnlZoom { background: white; }"));
    setToolTip(kZoomHint);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgZoom"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setToolTip(kZoomHint);
    m_close = new QPushButton(QStringLiteral("X"), this);
    m_close->setObjectName(QStringLiteral("btnZoomClose"));
    m_close->setFixedSize(24, 22);
    // Keeps the X from becoming a dialog's default button, so Enter on the screen does not close
    // the panel.
    m_close->setAutoDefault(false);
    // X only hides the panel; it stays a child of the screen and is reused by the next showPhoto.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_close);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(2);
    v->addLayout(top);
    v->addWidget(m_image);
    // Both the label and the frame are filtered, because clicks on the picture reach the label
    // first.
    m_image->installEventFilter(this);
    installEventFilter(this);
    hide();
}

void PhotoZoomPanel::showPhoto(const QImage& picture) {
    QWidget* over = parentWidget();
    if (picture.isNull() || !over) return;
    // Example: a 1000 × 750 parent gives a room of 800 × 600. A 1600 × 1200 photo is shrunk to 800
    // × 600, and a 200 × 150 photo is widened to 320 × 240.
    const QSize room = over->size() * 0.8;
    QImage shown = picture;
    if (shown.width() > room.width() || shown.height() > room.height()) {
        shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (shown.width() < kZoomMinWidth) {
        shown = shown.scaledToWidth(kZoomMinWidth, Qt::SmoothTransformation);
    }
    m_image->setPixmap(QPixmap::fromImage(shown));
    adjustSize();
    // Centred using the panel's size as it is after adjustSize has fitted it to the new pixmap.
    move((over->width() - width()) / 2, (over->height() - height()) / 2);
    show();
    // Raised so it covers the parent's other children.
    raise();
}

bool PhotoZoomPanel::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object go to QFrame untouched.
    if (watched != m_image && watched != this) return QFrame::eventFilter(watched, event);
    // The panel moves with the mouse; a click without a move closes it.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Global positions are used because the panel itself moves under the mouse; local ones
            // would shift as it moves.
            m_dragFrom = me->globalPosition().toPoint();
            m_dragged = false;
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->buttons() & Qt::LeftButton) {
                const QPoint now = me->globalPosition().toPoint();
                // A drag starts once the mouse has moved more than 3 pixels (Manhattan length)
                // from the press. After that, every move follows the mouse and re-bases
                // m_dragFrom.
                if ((now - m_dragFrom).manhattanLength() > 3 || m_dragged) {
                    move(pos() + now - m_dragFrom);
                    m_dragFrom = now;
                    m_dragged = true;
                }
            }
            // Presses and moves are consumed, so the label never handles them itself.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release after a drag leaves the panel open; a plain click hides it.
            if (!m_dragged) hide();
            return true;
        default:
            return QFrame::eventFilter(watched, event);
    }
}

}  // namespace pomini::ui
