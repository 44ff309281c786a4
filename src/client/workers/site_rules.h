#pragma once
// Rules of the site register that need no server: site codes and the
// amounts of a contract (computed in double, shown cut to 15 digits).
#include <QString>
#include <QStringList>

#include "common/edits.h"

namespace pomini::workers {

// Shared with every screen: the mobile number's parts, dates and amounts as shown.
using ui::amountDisplay;
using ui::amountValue;
using ui::composeMobile;
using ui::dateDisplay;
using ui::dateValue;
using ui::mobilePrefixes;
using ui::MobileParts;
using ui::splitMobile;
using ui::validMobile;

// The code after `maxCode` (the highest six-digit, all-digit code, or empty):
// "000001" when there is none, else the number plus one, padded with "0" to
// six characters and never cut ("999999" gives "1000000").
QString nextSiteCode(const QString& maxCode);

// Value-added tax and contract amount of a supply amount (10 %, 110 %), and the
// contract amount of supply plus tax, as decimal text.  Blank counts as 0.
QString vatOfSupply(const QString& supply);
QString contractOfSupply(const QString& supply);
QString contractOf(const QString& supply, const QString& vat);

// The delete button's message and the status bar, around the support number.
QString siteDeleteMessage(const QString& supportTel);
QString siteStatusText(const QString& supportTel);

}  // namespace pomini::workers
