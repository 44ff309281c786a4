/*
 * Reads and writes the member's holiday calendar in plday, one row per member and month with day
 * flags in columns bdd1 to bdd31. The flags travel as a 31-character string of '0' and '1', day 1
 * first. yearExists and loadMonth turn a failed query into false, while readMonth and saveMonth
 * let the remote error through to the caller.
 */
#include "common/holiday_store.h"

#include <QStringList>

#include "remote/remote_sql.h"

namespace pomini::ui {
namespace {

// The provider name every calendar query goes through.
const QString kProvider = QStringLiteral("dstpFind1");

}  // namespace

bool HolidayStore::yearExists(const QString& mid, int year) {
    remote::DataSet january;
    // The year is zero-padded to four digits and given month 01, so 2024 asks for 202401; a false
    // from fbTableOpen and an empty result both give false.
    return remote::fbTableOpen(m_connection, january, kProvider,
                               QStringLiteral("select bdyyyymm from plday where member_mid = $1 "
                                              "and bdyyyymm = $2"),
                               {mid, QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + QStringLiteral("01")}) &&
           !january.isEmpty();
}

bool HolidayStore::readMonth(const QString& mid, const QString& yyyymm, QString& flags) {
    // Starts all '0' so that a month without a row reads as a month without holidays.
    flags = QString(31, QLatin1Char('0'));
    remote::DataSet set;
    remote::pTableOpen(m_connection, set, kProvider,
                       QStringLiteral("select * from plday where member_mid = $1 "
                                      "and bdyyyymm = $2"),
                       {mid, yyyymm});
    if (set.isEmpty()) return false;
    for (int d = 1; d <= 31; ++d) {
        // Only a value of exactly "1" marks a holiday; any other value, or an empty one, leaves
        // that day '0'.
        if (set.asString(QStringLiteral("bdd%1").arg(d)) == QLatin1String("1")) {
            flags[d - 1] = QLatin1Char('1');
        }
    }
    return true;
}

bool HolidayStore::loadMonth(const QString& mid, const QString& yyyymm, QString& flags) {
    try {
        return readMonth(mid, yyyymm, flags);
    } catch (const std::exception&) {
        // Reset so that a failure part way through leaves no stray flags behind.
        flags = QString(31, QLatin1Char('0'));
        return false;
    }
}

void HolidayStore::saveMonth(const QString& mid, const QString& yyyymm, const QString& flags) {
    QStringList sets;
    remote::Params params;
    for (int d = 1; d <= 31; ++d) {
        // Day d is bound to parameter $d, which leaves $32 and $33 for member and month; a flags
        // string shorter than 31 pads with '0', so "101" marks days 1 and 3 only.
        sets << QStringLiteral("bdd%1 = $%1").arg(d);
        params << QString(d - 1 < flags.size() ? flags[d - 1] : QLatin1Char('0'));
    }
    // Updates the month's existing row.
    params << mid << yyyymm;
    remote::pExecSql(m_connection, kProvider,
                     QStringLiteral("update plday set ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" where member_mid = $32 and bdyyyymm = $33"),
                     params);
}

}  // namespace pomini::ui
