/*
 * Turns the settings screen's data into SQL on the remote connection. It stores one day type's
 * start time and 15 bands in plsitetime, plsitetime2 or plsitetime3, their titles in pltimetitle,
 * the member's contract text in nmconftext and a year's holidays in plday. Every value is passed
 * as a parameter; the only table name built into the text comes from settingsTable's fixed list.
 * Reads go through fbTableOpen and fall back to zeros, defaults or empty text. Writes go through
 * pExecSql or executeBatch and let their exceptions reach the caller, except the title-row insert
 * made while loading.
 */
#include "settings/inp_config_store.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/contract.h"
#include "core/holidays.h"
#include "remote/dataset.h"
#include "remote/remote_sql.h"

namespace pomini::settings {

namespace {

const QString kProvFind1 = QStringLiteral("dstpFind1");
const QString kProvOpen2 = QStringLiteral("dstpOpen2");

// Work-unit column of band N (1-based): wrgong11..20, then wrgong101..105.
QString unitsColumn(int band) {
    // Band 1 gives wrgong11 and band 10 gives wrgong20; band 11 jumps to wrgong101 and band 15 to
    // wrgong105.
    return band <= 10 ? QStringLiteral("wrgong%1").arg(10 + band)
                      : QStringLiteral("wrgong%1").arg(90 + band);
}

QString decimalOrZero(const QString& text) {
    const QString t = text.trimmed();
    // Blank or whitespace-only text becomes "0", so the units and minutes columns are not sent an
    // empty string.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

}  // namespace

QString settingsTable(int dayType) {
    // Indexed by day type 0 to 2; callers must keep the index in that range.
    static const char* const tables[kDayTypes] = {"plsitetime", "plsitetime2", "plsitetime3"};
    return QString::fromLatin1(tables[dayType]);
}

QString titleGubun(int dayType) {
    // Paired by index with settingsTable, so a day type's times and titles use matching entries.
    static const char* const gubun[kDayTypes] = {"0", "2", "3"};
    return QString::fromLatin1(gubun[dayType]);
}

DayTypeSetting loadDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                           int dayType, const QString& userId) {
    DayTypeSetting s;
    remote::DataSet row;
    // The table name comes from the fixed list above, never from input.
    s.hasRow = remote::fbTableOpen(connection, row, kProvOpen2,
                                   QStringLiteral("select * from %1 where member_mid = $1 "
                                                  "and scode = $2")
                                       .arg(settingsTable(dayType)),
                                   {mid, scode}) &&
               !row.isEmpty();
    if (s.hasRow) {
        // Columns are read as text and converted, so a missing or non-numeric value gives 0.
        auto number = [&](const QString& column) { return row.asString(column); };
        s.inHour = number(QStringLiteral("inhour1")).toDouble();
        s.inMin = number(QStringLiteral("inmin1")).toDouble();
        // nextday holds one character per band: band b is next-day only when character b is '1',
        // and bands past the string's end stay false.
        const QString nextDay = row.asString(QStringLiteral("nextday"));
        for (int b = 0; b < kBands; ++b) {
            const int n = b + 1;
            BandSetting& band = s.bands[b];
            band.outHour = number(QStringLiteral("outhour%1").arg(n)).toDouble();
            band.outMin = number(QStringLiteral("outmin%1").arg(n)).toDouble();
            band.units = decimalOrZero(number(unitsColumn(n)));
            // Example: band 3 reads outhour3, outmin3, wrgong13 and intertime3.
            band.minutes = decimalOrZero(number(QStringLiteral("intertime%1").arg(n)));
            band.nextDay = b < nextDay.size() && nextDay[b] == QLatin1Char('1');
        }
    }

    const QString gubun = titleGubun(dayType);
    const QString titleSql = QStringLiteral(
        "select * from pltimetitle where member_mid = $1 and scode = $2 and gubun = $3");
    remote::DataSet titles;
    bool hasTitles =
        remote::fbTableOpen(connection, titles, kProvOpen2, titleSql, {mid, scode, gubun}) &&
        !titles.isEmpty();
    // A title row is created only beside an existing settings row; a site with no row for this day
    // type shows zeros and no titles, and nothing is written.
    if (!hasTitles && s.hasRow) {
        try {
            remote::pExecSql(connection, kProvFind1,
                             QStringLiteral("insert into pltimetitle (member_mid, gubun, scode, "
                                            "userid, regdate) values ($1, $2, $3, $4, "
                                            "localtimestamp(0))"),
                             {mid, gubun, scode, userId});
        } catch (const std::exception&) {
            // Shown with empty titles; the next display tries again.
        }
        // Read again whether or not the insert succeeded; if the row still cannot be read, the
        // titles stay empty.
        hasTitles =
            remote::fbTableOpen(connection, titles, kProvOpen2, titleSql, {mid, scode, gubun}) &&
            !titles.isEmpty();
    }
    if (hasTitles) {
        for (int b = 0; b < kBands; ++b) {
            s.bands[b].title = titles.asString(QStringLiteral("title%1").arg(b + 1));
        }
    }
    return s;
}

void saveDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                 int dayType, const QString& userId, const DayTypeSetting& setting) {
    QStringList titleSets;
    remote::Params titleParams;
    for (int b = 0; b < kBands; ++b) {
        // Titles take $1 to $15 in band order; userId, mid, gubun and scode follow as $16 to $19,
        // matching the fixed text below.
        titleSets << QStringLiteral("title%1 = $%1").arg(b + 1);
        titleParams << setting.bands[b].title.trimmed();
    }
    titleParams << userId << mid << titleGubun(dayType) << scode;
    const QString titleSql = QStringLiteral("update pltimetitle set ") +
                             titleSets.join(QStringLiteral(", ")) +
                             QStringLiteral(
                                 ", userid = $16, regdate = localtimestamp(0) "
                                 "where member_mid = $17 and gubun = $18 and scode = $19");

    QStringList sets;
    remote::Params params;
    // Each placeholder number is the parameter count after appending, so the numbering follows the
    // order of the add calls.
    auto add = [&](const QString& column, const QVariant& value) {
        params << value;
        sets << QStringLiteral("%1 = $%2").arg(column).arg(params.size());
    };
    // Example: inhour1 is $1 and inmin1 is $2, band 1 uses $3 to $6, band 15 ends at $62 and
    // nextday is $63, so mid and scode become $64 and $65.
    add(QStringLiteral("inhour1"), setting.inHour);
    add(QStringLiteral("inmin1"), setting.inMin);
    QString nextDay;
    for (int b = 0; b < kBands; ++b) {
        const int n = b + 1;
        const BandSetting& band = setting.bands[b];
        add(QStringLiteral("outhour%1").arg(n), band.outHour);
        add(QStringLiteral("outmin%1").arg(n), band.outMin);
        add(unitsColumn(n), decimalOrZero(band.units));
        add(QStringLiteral("intertime%1").arg(n), decimalOrZero(band.minutes));
        // Builds the 15-character string that loadDayType reads back, band 1 first.
        nextDay += band.nextDay ? QLatin1Char('1') : QLatin1Char('0');
    }
    add(QStringLiteral("nextday"), nextDay);
    params << mid << scode;
    const QString sql = QStringLiteral("update %1 set ").arg(settingsTable(dayType)) +
                        sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" where member_mid = $%1 and scode = $%2")
                            .arg(params.size() - 1)
                            .arg(params.size());
    // Titles and times are stored together or not at all.
    connection.executeBatch(kProvFind1, {{titleSql, titleParams}, {sql, params}});
}

const std::array<QString, kContractLineCount>& defaultContractLines() {
    // Converted from the core text once, on the first call, and shared afterwards.
    static const std::array<QString, kContractLineCount> lines = [] {
        std::array<QString, kContractLineCount> out;
        const auto& text = core::defaultContractLines();
        for (int i = 0; i < kContractLineCount; ++i) out[i] = QString::fromStdString(text[i]);
        return out;
    }();
    return lines;
}

QString loadContractText(remote::Connection& connection, const QString& mid) {
    remote::DataSet text;
    // Only the gubn 'H' row is read; a failed open and a missing row both give empty text.
    if (remote::fbTableOpen(connection, text, QStringLiteral("dstpOpen3"),
                            QStringLiteral("select member_mid, gubn, nctext from nmconftext "
                                           "where member_mid = $1 and gubn = 'H'"),
                            {mid}) &&
        !text.isEmpty()) {
        return text.asString(QStringLiteral("nctext"));
    }
    return {};
}

std::array<QString, kContractLineCount> loadContractLines(remote::Connection& connection,
                                                          const QString& mid) {
    const QString stored = loadContractText(connection, mid);
    // Empty stored text counts as nothing stored, so the defaults are used.
    if (stored.isEmpty()) return defaultContractLines();
    std::array<QString, kContractLineCount> lines;
    const QStringList split = stored.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < kContractLineCount && i < split.size(); ++i) lines[i] = split[i];
    return lines;
}

void saveContractLines(remote::Connection& connection, const QString& mid,
                       const std::array<QString, kContractLineCount>& lines) {
    // Joining 44 lines always gives 43 "\r\n" separators, so the stored text is never empty, even
    // when every line is blank, and loading returns blanks instead of the defaults.
    QStringList text(lines.begin(), lines.end());
    // One row per member: stored whether or not one was read before.
    remote::pExecSql(connection, kProvFind1,
                     QStringLiteral("insert into nmconftext (member_mid, gubn, nctext) "
                                    "values ($1, 'H', $2) on conflict (member_mid, gubn) "
                                    "do update set nctext = excluded.nctext"),
                     {mid, text.join(QStringLiteral("\r\n"))});
}

void makeHolidayYear(remote::Connection& connection, const QString& mid, int year) {
    // Generation runs before any statement is built, so a year it rejects sends nothing.
    const auto months = core::generateHolidayYear(year);
    QStringList columns;
    QStringList values{QStringLiteral("$1"), QStringLiteral("$2")};
    // $1 and $2 hold mid and bdyyyymm, and bdd1 to bdd31 take $3 to $33.
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("bdd%1").arg(d);
        values << QStringLiteral("$%1").arg(d + 2);
    }
    const QString sql = QStringLiteral("insert into plday (member_mid, bdyyyymm, ") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                        values.join(QStringLiteral(", ")) +
                        QStringLiteral(") on conflict (member_mid, bdyyyymm) do nothing");
    std::vector<remote::Statement> statements;
    for (const auto& m : months) {
        remote::Params params{mid, QString::fromStdString(m.bdyyyymm)};
        // Each flag character is sent as a one-character string, in bdd order.
        for (char f : m.flags) params << QString(QLatin1Char(f));
        statements.push_back({sql, params});
    }
    // The twelve months go in together: a year is never left half made.
    connection.executeBatch(kProvFind1, statements);
}

}  // namespace pomini::settings
