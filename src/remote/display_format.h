#pragma once
// Display formats and masks of grid columns.
#include <QDateTime>
#include <QString>

namespace pomini::remote {

// True for an optional sign, digits, and an optional fraction ("-12.50", "+3", ".5").
bool isDecimalText(const QString& text);
// Compares two decimal texts by value, exactly (-1, 0, 1).  Texts that are not
// decimals compare as text after every decimal.
int compareDecimal(const QString& a, const QString& b);

// A number (decimal text) in a picture format such as "###,###,###,##0",
// "##0.###", "#,##0.00": "0" a digit always shown, "#" a digit shown when
// significant, "," thousands separators, "." the decimal point; other
// characters are copied as they stand.  Rounded half away from zero.  Text
// that is not a number is returned unchanged.
QString formatNumber(const QString& decimalText, const QString& format);

// A display mask over text: "9", "0", "#", "A", "a", "L", "l", "C", "c" each
// show the next character of the text; "*" hides the next character behind
// "*"; any other character is shown as it stands and takes the text's next
// character along when that is the same character.  "999999-9******" shows
// "901010-1234567" as "901010-1******"; "9999-99-99" shows "20240229" as
// "2024-02-29".  A trailing ";0;_" part of the mask is ignored.  Empty text
// stays empty.
QString applyDisplayMask(const QString& text, const QString& mask);

// A date-time in a picture format of the letters yyyy, yy, mm, dd, hh, nn, ss
// ("mm" after "hh" is minutes, as is "nn").
QString formatDateTime(const QDateTime& value, const QString& format);

}  // namespace pomini::remote
