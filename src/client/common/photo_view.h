#pragma once
// The photo pieces of the attendance screens: a photo box that shows stored
// bytes (or a placeholder picture with its own hint when there is no photo
// or it does not decode) and asks to be enlarged, and the enlarged photo as a
// panel over a screen that the mouse moves and a click or "X" closes.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPoint>

class QPushButton;

namespace pomini::ui {

// The picture shown where a photo is missing: a grey figure on a pale ground.
QPixmap fpPhotoPlaceholder(const QSize& size);

class PhotoBox : public QLabel {
    Q_OBJECT
public:
    // `placeholderHint` is the hint while the box shows no photo.
    PhotoBox(const QSize& size, const QString& placeholderHint, QWidget* parent = nullptr);

    // Decodes `bytes` (JPEG, else PNG); no photo when they do not decode.
    void setPhoto(const QByteArray& bytes, const QString& hint);
    void setImage(const QImage& picture, const QString& hint);
    // Back to the placeholder.
    void clearPhoto();
    const QImage& image() const { return m_image; }
    bool hasPhoto() const { return !m_image.isNull(); }
    // The right-click menu "사진확대" (off by default).
    void setZoomMenu(bool on) { m_zoomMenu = on; }

signals:
    // A double click, or "사진확대" of the menu, on a box that shows a photo.
    void zoomRequested(const QImage& picture);
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_placeholderHint;
    QImage m_image;
    bool m_zoomMenu = false;
};

class PhotoZoomPanel : public QFrame {
    Q_OBJECT
public:
    // A hidden panel over `parent`.
    explicit PhotoZoomPanel(QWidget* parent);

    // Shows `picture` centred over the parent: shrunk to 80 % of it when
    // larger, widened to 320 pixels when narrower.  A null picture does nothing.
    void showPhoto(const QImage& picture);
    QLabel* imageLabel() const { return m_image; }
    QPushButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_image;
    QPushButton* m_close;
    QPoint m_dragFrom;
    bool m_dragged = false;
};

}  // namespace pomini::ui
