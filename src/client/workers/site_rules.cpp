#include "workers/site_rules.h"

#include <stdexcept>

#include "core/numbers.h"

namespace pomini::workers {
namespace {

double number(const QString& text) {
    try {
        return core::fdStrToFloat(text.toStdString());
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

QString text(double x) { return QString::fromStdString(core::fsFloattostr(x)); }

}  // namespace

QString nextSiteCode(const QString& maxCode) {
    if (maxCode.trimmed().isEmpty()) return QStringLiteral("000001");
    return QString::number(maxCode.trimmed().toLongLong() + 1).rightJustified(6, QLatin1Char('0'));
}

QString vatOfSupply(const QString& supply) { return text(number(supply) * 0.1); }

QString contractOfSupply(const QString& supply) { return text(number(supply) * 1.1); }

QString contractOf(const QString& supply, const QString& vat) {
    return text(number(supply) + number(vat));
}

}  // namespace pomini::workers
