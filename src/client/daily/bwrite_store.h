#pragma once
// The SQL of the daily working-time correction: the worker's current
// terminal times and the save of a correction with its minutes, in one
// transaction.  Values travel as bound parameters.
#include <QDateTime>
#include <QString>

#include "common/work_time_store.h"
#include "daily/day_store.h"
#include "remote/connection.h"

namespace pomini::daily {

// One worker's correction of a site-day.  An invalid time is none (null).
struct Correction {
    QString juno;
    QString ccode;  // the shown row's codes, for an arrival row made anew
    QString ocode;
    QDateTime in;
    QDateTime out;
    // Writes the departure correction and puts the worker's rows of the date
    // at other sites back to waiting (the departure row serves every site).
    bool departureChanged = false;
};

class BWriteStore {
public:
    BWriteStore(remote::Connection& connection, ui::WorkTimeStore& times)
        : m_connection(connection), m_times(times) {}

    // The terminal arrival (at the day's site) and departure of the worker as
    // the database holds them now; invalid where there is none.
    void terminalTimes(const SiteDay& day, const QString& juno, QDateTime& in, QDateTime& out);

    // The arrival row (made when missing, else updated by its key whatever its
    // sub-construction), the departure row, the other sites' rows when the
    // departure changed, and the worker's minutes from the corrected times or
    // else the terminal times: one transaction.
    void save(const SiteDay& day, const ui::PlTime& times, const Correction& c,
              const QString& user);

private:
    remote::Connection& m_connection;
    ui::WorkTimeStore& m_times;
};

}  // namespace pomini::daily
