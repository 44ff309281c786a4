#pragma once
// Display of stored photos (JPEG, or PNG when not a JPEG).
#include <QByteArray>
#include <QImage>
#include <QString>

class QLabel;

namespace pomini::remote {
class DataSet;
}

namespace pomini::ui {

// Decodes stored photo bytes: JPEG first, PNG otherwise; null when neither.
QImage fiDecodePhoto(const QByteArray& data);

// Shows the picture of a blob field in `image`.  A null field or bytes that
// do not decode leave the image as it was.
void pImageEditing(const remote::DataSet& set, const QString& field, QLabel* image);

// The picture a printed report shows for stored photo bytes: the face part of
// a terminal photo (the region at 210, 130, 220 × 250 of the photo stretched
// to 640 × 480, scaled to 130 × 115), or the whole picture when it is
// narrower than 320 pixels, when `enlarge` is set, or when a small photo
// (at most 300000 bytes) does not carry the source mark "M".  Null for empty
// or undecodable bytes.
QImage fiReportPhoto(const QByteArray& data, const QString& sourceMark, bool enlarge);

// pQRImageEditing: the same from a blob field into `image`; a null field
// leaves it unchanged.
void pQRImageEditing(const remote::DataSet& set, const QString& field, QImage& image,
                     const QString& sourceMark, bool enlarge);

}  // namespace pomini::ui
