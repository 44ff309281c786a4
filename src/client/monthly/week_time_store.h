#pragma once
// The SQL of the weekly working hours: per worker the credited minutes of
// each week of a month at one site, and one worker's days there.
#include <QString>

#include "core/month_weeks.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::monthly {

// Each open raises the remote errors and leaves its set as it was.
class WeekTimeStore {
public:
    explicit WeekTimeStore(remote::Connection& connection) : m_connection(connection) {}

    // One row per worker with arrivals at `scode` within the weeks' range:
    // pliwdjuno, lname, sname, cname, oname and bminsum1 … bminsum6 as "h:mm"
    // ("0:00" for a missing week).  `byJuno` orders by number first.
    void openWeekly(remote::DataSet& set, const QString& mid, const QString& ecode,
                    const QString& scode, const core::MonthWeeks& weeks, bool byJuno);

    // The worker's arrivals at `scode` from `from` to `to`, with the departure
    // of the same day: pliwdnal, pliwdnaly "yyyy-mm-dd(요일)", pliwdintime and
    // plowdouttime "MM-DD HH24:MI" (corrected time first), gubun, pliwdworkmin.
    void openDays(remote::DataSet& set, const QString& mid, const QString& ecode,
                  const QString& scode, const QString& juno, const QString& from,
                  const QString& to);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::monthly
