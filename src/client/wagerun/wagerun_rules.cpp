/*
 * Rules that turn one arrival into a daily wage row. usedTimes chooses terminal or corrected
 * times. DayBands maps a date to its day type, its settings row and a band table built once per
 * date. computeRow and dayWage feed the rate and units per kind into pSumWDay. explainBands lists,
 * for each kind and band, whether it counted and why not, and maskedJuno hides the end of a
 * resident number.
 */
#include "wagerun/wagerun_rules.h"

#include <QJsonObject>

#include "core/workunits.h"

namespace pomini::wagerun {
namespace {

// Index into the settings rows: weekday 0, Saturday 1, holiday 2; an unexpected value falls back
// to 0.
int settingsIndex(core::DayType type) {
    switch (type) {
        case core::DayType::Weekday: return 0;
        case core::DayType::Saturday: return 1;
        case core::DayType::Holiday: return 2;
    }
    return 0;
}

// An empty time stays empty so later checks treat it as missing.
std::string point(const QString& time) {
    return time.isEmpty() ? std::string() : core::fsTimePoint(time.toStdString());
}

// "YYYYMMDDHHNN" as "YYYY-MM-DD HH:NN".
QString shown(const std::string& p) {
    // Any length other than 12 is returned as it is.
    if (p.size() != 12) return QString::fromStdString(p);
    const QString s = QString::fromStdString(p);
    return s.left(4) + u'-' + s.mid(4, 2) + u'-' + s.mid(6, 2) + u' ' + s.mid(8, 2) + u':' +
           s.mid(10, 2);
}

}  // namespace

UsedTimes usedTimes(const Arrival& a, TimeSource source) {
    // Terminal times first; the corrected source replaces each side only when a corrected value
    // exists and marks which sides were replaced.
    UsedTimes t{a.inTime, a.outTime};
    if (source == TimeSource::Corrected) {
        if (!a.inTimeDir.isEmpty()) {
            t.arrival = a.inTimeDir;
            t.arrivalCorrected = true;
        }
        if (!a.outTimeDir.isEmpty()) {
            t.departure = a.outTimeDir;
            t.departureCorrected = true;
        }
    }
    return t;
}

core::DayType DayBands::dayType(const QString& date) const {
    // A missing holiday month is passed as null.
    return core::fiDayType(date.toStdString(), m_plday ? &*m_plday : nullptr);
}

const std::optional<core::ColumnRow>& DayBands::settingsOf(const QString& date) const {
    return m_settings[settingsIndex(dayType(date))];
}

const core::BandTable& DayBands::table(const QString& date) {
    auto it = m_tables.find(date);
    // The table is built on the first request for a date and reused afterwards.
    if (it == m_tables.end()) {
        const auto& row = settingsOf(date);
        it = m_tables.emplace(date, core::buildBandTable(date.toStdString(), row ? &*row : nullptr))
                 .first;
    }
    return it->second;
}

core::WageRow dayWage(const QString& rate, const std::array<double, 3>& units,
                      const core::TaxRow& tax, const core::ColumnRow& nmconf,
                      core::WageSteps* steps) {
    core::WageRow wage;
    // An empty rate becomes "0". Rate "150000" with units 1, 0.5 and 0 gives "150000;1;0.5;0",
    // matched in order to the four field names.
    QString values = rate.isEmpty() ? QStringLiteral("0") : rate;
    for (double u : units) values += u';' + QString::number(u, 'g', 15);
    core::pSumWDay(wage, "wdupr;wdwor1;wdwor2;wdwor3", values.toStdString(), {}, tax, nmconf,
                   steps);
    return wage;
}

DayRow computeRow(const Arrival& a, TimeSource source, const core::BandTable& bands,
                  const core::TaxRow& tax, const core::ColumnRow& nmconf,
                  core::WageSteps* steps) {
    DayRow d;
    d.arrival = &a;
    // The rate is set even when the day cannot be timed, so an untimed row carries only wdupr,
    // with timed false and no units.
    const QString rate = a.lupr.isEmpty() ? QStringLiteral("0") : a.lupr;
    d.wage.at("wdupr") = rate.toDouble();
    const UsedTimes t = usedTimes(a, source);
    // Both times are needed to count units.
    if (t.arrival.isEmpty() || t.departure.isEmpty()) return d;
    const core::DayUnits u = core::dayUnits(bands, point(t.arrival), point(t.departure));
    d.wage = dayWage(rate, u.units, tax, nmconf, steps);
    d.runUnits = u.units;
    d.minutes = u.minutes;
    d.timed = true;
    return d;
}

QJsonArray explainBands(const core::BandTable& bands, const UsedTimes& times) {
    const std::string arrival = point(times.arrival);
    const std::string departure = point(times.departure);
    QJsonArray out;
    for (int k = 0; k < core::kWorkKinds; ++k) {
        // A later kind with no start clock is skipped; the first kind is always listed, with the
        // reason "not set".
        if (k > 0 && bands.startClock[k] == "0000") continue;
        for (int j = 0; j < core::kBandCount; ++j) {
            if (bands.endClock[j] == "0000") continue;
            // Band 1 starts at the kind's start clock, and each later band at the end of the
            // previous one.
            const std::string& b = j == 0 ? bands.start[k] : bands.end[j - 1];
            const std::string& e = bands.end[j];
            QString why;
            // The first matching reason wins. Times are fixed-width "YYYYMMDDHHNN" strings, so
            // string comparison follows time order.
            if (bands.startClock[k] == "0000") why = QStringLiteral("start of the kind not set");
            else if (arrival.empty() || departure.empty()) why = QStringLiteral("a time is missing");
            else if (b > e) why = QStringLiteral("band ends before it starts");
            else if (arrival > b) why = QStringLiteral("arrived after the band start");
            else if (departure < e) why = QStringLiteral("left before the band end");
            const bool counted = why.isEmpty();
            out.append(QJsonObject{
                {QStringLiteral("kind"), k + 1},
                {QStringLiteral("band"), j + 1},
                {QStringLiteral("start"), shown(b)},
                {QStringLiteral("end"), shown(e)},
                {QStringLiteral("counted"), counted},
                {QStringLiteral("why"), counted ? QStringLiteral("present over the whole band") : why},
                {QStringLiteral("minutes"), k == 0 ? bands.minutes[j] : 0},
                {QStringLiteral("units"), bands.units[k][j]},
            });
        }
    }
    return out;
}

QString maskedJuno(const QString& juno, bool showJuno) {
    // Keeps the first eight characters and appends six asterisks.
    return showJuno ? juno : juno.left(8) + QStringLiteral("******");
}

}  // namespace pomini::wagerun
