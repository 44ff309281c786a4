/*
 * Text rules for the site screen that need no query: the next site code, the supply-based amounts
 * (each parsed with ui::amountNumber and formatted back through core::fsFloattostr), and the two
 * notices built around the support number.
 */
#include "workers/site_rules.h"

#include "core/numbers.h"

namespace pomini::workers {
namespace {

QString text(double x) { return QString::fromStdString(core::fsFloattostr(x)); }

}  // namespace

QString nextSiteCode(const QString& maxCode) {
    if (maxCode.trimmed().isEmpty()) return QStringLiteral("000001");
    // The trimmed code is read as an integer: "000123" gives 124 and then "000124".
    return QString::number(maxCode.trimmed().toLongLong() + 1).rightJustified(6, QLatin1Char('0'));
}

QString vatOfSupply(const QString& supply) { return text(ui::amountNumber(supply) * 0.1); }

QString contractOfSupply(const QString& supply) { return text(ui::amountNumber(supply) * 1.1); }

QString contractOf(const QString& supply, const QString& vat) {
    return text(ui::amountNumber(supply) + ui::amountNumber(vat));
}

QString siteDeleteMessage(const QString& supportTel) {
    // Both texts put the support number in parentheses inside fixed wording; the two differ only
    // in the text after it.
    return QStringLiteral("※ 현장삭제는 모든 자료에 연결되므로 모니락(") + supportTel +
           QStringLiteral(
               ")으로 삭제를 요청하기 바랍니다. \r\r  명칭을 변경하여 상태를 마감으로 하여 "
               "사용안함으로 처리할 수 있습니다. ");
}

QString siteStatusText(const QString& supportTel) {
    return QStringLiteral("※ 현장삭제는 모든 자료에 연결되므로 모니락(") + supportTel +
           QStringLiteral(
               ")으로 삭제를 요청하기 바랍니다.    (또는 상태를 마감으로 하여 "
               "사용안함으로 처리) ");
}

}  // namespace pomini::workers
