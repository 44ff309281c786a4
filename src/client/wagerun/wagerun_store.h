#pragma once
// The SQL of the aggregation run and its explanation: the month's inputs in a
// few reads, the day preparation of dates with waiting terminal reads, and the
// run's one write (lock and record, deletes, one multi-row insert, one
// set-based minutes update) in a single transaction.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "core/wage.h"
#include "core/worktime.h"

namespace pomini::remote {
class Connection;
}

namespace pomini::wagerun {

// One arrival row of the month with its departure and the worker's rate.
// Times are "YYYY-MM-DD HH:MM:SS" texts, empty when absent.
struct Arrival {
    QString nal, juno, sucode, ccode, ocode;
    QString inTime, inTimeDir, outTime, outTimeDir;
    QString secno, dumy;
    QString lupr;  // the worker's daily rate as stored
    // For the explanation: cards and who corrected when.
    QString card1, card2, inUserDir, inRegDir, outUserDir, outRegDir;
};

// The tax settings row in force and where it came from.
struct TaxChoice {
    core::TaxRow row;
    QString bydate, bycode;  // empty when the group has no rows
};

// One daily wage row as the run writes it.
struct DayRow {
    const Arrival* arrival = nullptr;
    core::WageRow wage;
    std::array<double, 3> runUnits{};  // wdwor11..13
    int minutes = 0;
    bool timed = false;  // both times present: the arrival gets its minutes
};

// Settings rows per day type (weekday, Saturday, holiday); empty when missing.
using SettingsRows = std::array<std::optional<core::ColumnRow>, 3>;

// What the last run of a site-month recorded.
struct RunRecord {
    QString answer, bydate, bycode, user, at;
    int rows = 0;
};

class WageRunStore {
public:
    explicit WageRunStore(remote::Connection& connection) : m_connection(connection) {}

    // The arrivals of the month (or of one date and worker when both are
    // given), ordered by date and worker; workers not in the register are left
    // out, as are the photo columns.
    std::vector<Arrival> arrivals(const QString& mid, const QString& comcode, const QString& site,
                                  const QString& month, const QString& onlyDate = {},
                                  const QString& onlyJuno = {});
    // Whether the site-month has any arrival, of a registered worker or not.
    bool anyArrival(const QString& mid, const QString& comcode, const QString& site,
                    const QString& month);
    std::optional<core::ColumnRow> plday(const QString& mid, const QString& month);
    SettingsRows settings(const QString& mid, const QString& site);
    core::ColumnRow nmconf(const QString& mid);
    // The income tax row in force for the month: the newest table dated in or
    // before the month (by its first six characters, so "20270101" and
    // "202701" both apply to January 2027), else the newest of all; its
    // first row by bycode.
    TaxChoice taxInForce(const QString& month);
    // A recorded table, or the one in force when that table is gone.
    TaxChoice taxRow(const QString& bydate, const QString& bycode, const QString& month);

    // Dates of the month with terminal reads not yet turned into arrivals.
    QStringList pendingReadDates(const QString& mid, const QString& site, const QString& month);
    // The day preparation (card and face reads) of each date with its start
    // time, as the daily screens run it; committed on its own. Reads taken.
    int prepareDays(const QString& mid, const QString& comcode, const QString& site,
                    const QStringList& dates, const QStringList& starts);

    // The run's one write; the daily wage rows it deleted. Raises the remote
    // errors; a run of the same site-month in progress raises the Korean
    // msgBusy() once the wait is over.
    int write(const QString& mid, const QString& comcode, const QString& site,
               const QString& month, const QString& answer, const TaxChoice& tax,
               const QString& user, const std::vector<DayRow>& rows);

    std::optional<RunRecord> runRecord(const QString& mid, const QString& comcode,
                                       const QString& site, const QString& month);
    // The stored daily wage row (money columns, wdwor11..13, wdupdatedate and
    // what the run used: wdrunupr, wdrunbydate, wdrunbycode) of a worker's
    // date at the site; empty when there is none.
    std::optional<core::ColumnRow> workday(const QString& mid, const QString& comcode,
                                           const QString& site, const QString& date,
                                           const QString& juno);
    // The company codes under which the worker has an arrival that day at the site.
    QStringList companiesOf(const QString& mid, const QString& site, const QString& date,
                            const QString& juno);

private:
    remote::Connection& m_connection;
};

// "yyyymm" of the month after.
QString nextMonth(const QString& month);

}  // namespace pomini::wagerun
