#pragma once
// Rules of the site register that need no server: site codes, the mobile
// number's composition and split, the dates as shown and the amounts.
#include <QString>
#include <QStringList>

namespace pomini::workers {

// The mobile prefixes in the order of the drop-down.
const QStringList& mobilePrefixes();

// The code after `maxCode` (the highest six-digit, all-digit code, or empty):
// "000001" when there is none, else the number plus one, padded with "0" to
// six characters and never cut ("999999" gives "1000000").
QString nextSiteCode(const QString& maxCode);

// Prefix, middle and last part joined by "-"; all three empty gives "".
QString composeMobile(const QString& prefix, const QString& middle, const QString& last);
// Empty, or 12 to 13 characters.
bool validMobile(const QString& mobile);

struct MobileParts {
    int prefixIndex = -1;  // index in mobilePrefixes(), -1 for none
    QString middle;
    QString last;
};
// The stored number back into its three boxes: a 12-character number has a
// three-digit middle part ("010-123-4567"), any other a four-digit one.
MobileParts splitMobile(const QString& mobile);

// "20261214" → "2026-12-14"; anything else unchanged.
QString dateDisplay(const QString& yyyymmdd);
// The shown date without "-" and ".".
QString dateValue(const QString& shown);

// Value-added tax and contract amount of a supply amount (10 %, 110 %), and the
// contract amount of supply plus tax, as exact decimal text.  Blank counts as 0.
QString vatOfSupply(const QString& supply);
QString contractOfSupply(const QString& supply);
QString contractOf(const QString& supply, const QString& vat);

// An amount as the screen shows it ("###,###,###,##0"); blank stays blank.
QString amountDisplay(const QString& value);
// A typed amount as the number the SQL receives: separators dropped, blank "0".
QString amountValue(const QString& typed);

}  // namespace pomini::workers
