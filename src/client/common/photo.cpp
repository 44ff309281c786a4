/*
 * Turns stored photo bytes into images for screens and printed reports. fiDecodePhoto tries JPEG
 * and then PNG. pImageEditing and pQRImageEditing read a blob field and hand the bytes to a label
 * or through fiReportPhoto. fiReportPhoto chooses between the whole picture and a face crop. The
 * crop is taken only after the photo has been drawn onto a fixed-size white canvas, so the crop
 * rectangle is always in canvas coordinates, whatever the photo's own size.
 */
#include "common/photo.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "remote/dataset.h"

namespace pomini::ui {
namespace {

constexpr qsizetype kSmallPhotoBytes = 300000;
constexpr int kNarrowWidth = 320;
const QSize kStretch(640, 480);
const QRect kFaceRegion(210, 130, 220, 250);
const QSize kFaceSize(130, 115);

// Draws the whole picture onto a kStretch canvas, ignoring its aspect ratio, so kFaceRegion always
// lands on the same part of the frame.
QImage stretched(const QImage& picture) {
    QImage canvas(kStretch, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QRect(QPoint(0, 0), kStretch), picture);
    return canvas;
}

// A JPEG round trip at quality 90, done in memory; if saving or loading fails, the result is a
// null image.
QImage reencodedJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    QImage out;
    out.loadFromData(bytes, "JPEG");
    return out;
}

}  // namespace

QImage fiDecodePhoto(const QByteArray& data) {
    QImage image;
    if (data.isEmpty()) return image;
    if (!image.loadFromData(data, "JPEG")) image.loadFromData(data, "PNG");
    return image;
}

void pImageEditing(const remote::DataSet& set, const QString& field, QLabel* image) {
    if (!image) return;
    try {
        // Field access happens inside the try, so a failure in reading it also leaves the label
        // untouched.
        if (set.isNull(field)) return;
        const QImage picture = fiDecodePhoto(set.value(field).toByteArray());
        if (!picture.isNull()) image->setPixmap(QPixmap::fromImage(picture));
    } catch (...) {
        // A picture that cannot be shown leaves the control as it was.
    }
}

QImage fiReportPhoto(const QByteArray& data, const QString& sourceMark, bool enlarge) {
    if (data.isEmpty()) return {};
    QImage picture = fiDecodePhoto(data);
    if (picture.isNull()) return {};
    bool narrow = picture.width() < kNarrowWidth;
    // Example: a 250000-byte photo 600 pixels wide with mark "M" is cut to the face. The same
    // photo with another mark comes back whole. A 400000-byte photo is stretched and re-encoded to
    // 640 × 480 and then always cut, unless `enlarge` is set.
    if (data.size() <= kSmallPhotoBytes) {
        // Only photos marked as the terminal's own are cut; others count as narrow.
        if (sourceMark != QLatin1String("M")) narrow = true;
    } else {
        // Large uploads are brought down to the terminal's frame first.
        picture = reencodedJpeg(stretched(picture));
        narrow = false;
    }
    if (narrow || enlarge) return picture;
    // The picture is stretched again here. For a re-encoded large photo this is a no-op in size,
    // because it is already 640 × 480.
    const QImage face = stretched(picture).copy(kFaceRegion);
    return face.scaled(kFaceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

void pQRImageEditing(const remote::DataSet& set, const QString& field, QImage& image,
                     const QString& sourceMark, bool enlarge) {
    try {
        if (set.isNull(field)) return;
        const QImage out = fiReportPhoto(set.value(field).toByteArray(), sourceMark, enlarge);
        if (!out.isNull()) image = out;
    } catch (...) {
        // As in pImageEditing: leave the report image unchanged.
    }
}

}  // namespace pomini::ui
