#include "workers/site_rules.h"

#include "core/numbers.h"

namespace pomini::workers {
namespace {

QString text(double x) { return QString::fromStdString(core::fsFloattostr(x)); }

}  // namespace

QString nextSiteCode(const QString& maxCode) {
    if (maxCode.trimmed().isEmpty()) return QStringLiteral("000001");
    return QString::number(maxCode.trimmed().toLongLong() + 1).rightJustified(6, QLatin1Char('0'));
}

QString vatOfSupply(const QString& supply) { return text(ui::amountNumber(supply) * 0.1); }

QString contractOfSupply(const QString& supply) { return text(ui::amountNumber(supply) * 1.1); }

QString contractOf(const QString& supply, const QString& vat) {
    return text(ui::amountNumber(supply) + ui::amountNumber(vat));
}

}  // namespace pomini::workers
