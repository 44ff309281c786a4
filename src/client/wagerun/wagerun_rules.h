#pragma once
// One daily wage row from its arrival, the day's bands, the rate and the tax
// row, by the core rules (day type, band table, work units, pSumWDay); and the
// same computation told step by step for the explanation.
#include <QJsonArray>
#include <QString>
#include <map>

#include "wagerun/aggregation.h"
#include "wagerun/wagerun_store.h"

namespace pomini::wagerun {

// The times the run uses for an arrival: terminal, or corrected where present.
struct UsedTimes {
    QString arrival, departure;  // "YYYY-MM-DD HH:MM:SS", empty when absent
    bool arrivalCorrected = false, departureCorrected = false;
};
UsedTimes usedTimes(const Arrival& a, TimeSource source);

// Band tables by work date, built once per date from the month's calendar row
// and the three settings rows.
class DayBands {
public:
    DayBands(const std::optional<core::ColumnRow>& plday, const SettingsRows& settings)
        : m_plday(plday), m_settings(settings) {}
    core::DayType dayType(const QString& date) const;
    const std::optional<core::ColumnRow>& settingsOf(const QString& date) const;
    const core::BandTable& table(const QString& date);

private:
    const std::optional<core::ColumnRow>& m_plday;
    const SettingsRows& m_settings;
    std::map<QString, core::BandTable> m_tables;
};

// The wage of a day at a rate (text as stored) and units per kind, by the
// core calculation (wage steps filled when given).
core::WageRow dayWage(const QString& rate, const std::array<double, 3>& units,
                      const core::TaxRow& tax, const core::ColumnRow& nmconf,
                      core::WageSteps* steps = nullptr);

// The row the run writes for the arrival (wage steps filled when given).
DayRow computeRow(const Arrival& a, TimeSource source, const core::BandTable& bands,
                  const core::TaxRow& tax, const core::ColumnRow& nmconf,
                  core::WageSteps* steps = nullptr);

// Every band of the day in use, per kind whose start is set: start, end,
// counted or not and why, minutes and units.
QJsonArray explainBands(const core::BandTable& bands, const UsedTimes& times);

// A resident number as the screen shows it: the first 8 characters and
// "******" unless full numbers may be seen.
QString maskedJuno(const QString& juno, bool showJuno);

}  // namespace pomini::wagerun
