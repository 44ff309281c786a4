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

const QStringList& mobilePrefixes() {
    static const QStringList prefixes{QStringLiteral("011"), QStringLiteral("017"),
                                      QStringLiteral("016"), QStringLiteral("018"),
                                      QStringLiteral("019"), QStringLiteral("010")};
    return prefixes;
}

QString nextSiteCode(const QString& maxCode) {
    if (maxCode.trimmed().isEmpty()) return QStringLiteral("000001");
    return QString::number(maxCode.trimmed().toLongLong() + 1).rightJustified(6, QLatin1Char('0'));
}

QString composeMobile(const QString& prefix, const QString& middle, const QString& last) {
    const QString joined = prefix + QLatin1Char('-') + middle + QLatin1Char('-') + last;
    return joined == QLatin1String("--") ? QString() : joined;
}

bool validMobile(const QString& mobile) {
    return mobile.isEmpty() || (mobile.size() >= 12 && mobile.size() <= 13);
}

MobileParts splitMobile(const QString& mobile) {
    MobileParts parts;
    if (mobile.isEmpty()) return parts;
    parts.prefixIndex = static_cast<int>(mobilePrefixes().indexOf(mobile.left(3)));
    if (mobile.size() == 12) {
        parts.middle = mobile.mid(4, 3);
        parts.last = mobile.mid(8, 4);
    } else {
        parts.middle = mobile.mid(4, 4);
        parts.last = mobile.mid(9, 4);
    }
    return parts;
}

QString dateDisplay(const QString& yyyymmdd) {
    if (yyyymmdd.size() != 8) return yyyymmdd;
    return yyyymmdd.left(4) + QLatin1Char('-') + yyyymmdd.mid(4, 2) + QLatin1Char('-') +
           yyyymmdd.mid(6, 2);
}

QString dateValue(const QString& shown) {
    QString v = shown.trimmed();
    v.remove(QLatin1Char('-'));
    v.remove(QLatin1Char('.'));
    return v;
}

QString vatOfSupply(const QString& supply) { return text(number(supply) * 0.1); }

QString contractOfSupply(const QString& supply) { return text(number(supply) * 1.1); }

QString contractOf(const QString& supply, const QString& vat) {
    return text(number(supply) + number(vat));
}

QString amountDisplay(const QString& value) {
    if (value.trimmed().isEmpty()) return {};
    return QString::fromStdString(core::formatGrouped(number(value), 0));
}

QString amountValue(const QString& typed) {
    if (typed.trimmed().isEmpty()) return QStringLiteral("0");
    return text(number(typed));
}

}  // namespace pomini::workers
