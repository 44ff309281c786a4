#pragma once
// The SQL of the monthly attendance screens: one site's month as one row per
// worker with the arrival and departure of each day (the sheet), and the
// number of arrivals and departures of each day (the headcount calendar).
// Every value travels as a bound parameter; month conditions are ranges the
// indexes serve.
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::monthly {

enum class SheetOrder { ByName, ByNumber };

// The sheet's query: $1 member, $2 company code, $3 site, $4 and $5 the
// month's first and last possible day (yyyymm01, yyyymm31).  Columns: lname,
// pliwdjuno, cname, oname and the group's days packed in one text.
QString monthSheetSql(SheetOrder order);
// The sheet's rows as the screens read them: lname, pliwdjuno, cname, oname,
// then inN, outN ("HH24:MI"), inchgN, outchgN ("1" corrected by hand, "0"
// not, null without an arrival) for N = 1…31.
remote::QueryResult spreadSheetDays(const remote::QueryResult& packed);
// Its parameters.
remote::Params monthSheetParams(const QString& mid, const QString& ecode, const QString& scode,
                                const QString& yyyymm);

class MonthSheetStore {
public:
    explicit MonthSheetStore(remote::Connection& connection) : m_connection(connection) {}

    // The sheet of site `scode` for yyyymm.  Raises the remote errors, `set`
    // left as it was.
    void openSheet(remote::DataSet& set, const QString& mid, const QString& ecode,
                   const QString& scode, const QString& yyyymm, SheetOrder order);
    // One row per day with arrivals at the site: pliwdnal, tcnt (arrival
    // records), incnt (with an arrival time), outcnt (with the worker's
    // departure time that day).  Raises the remote errors.
    void openDayCounts(remote::DataSet& set, const QString& mid, const QString& ecode,
                       const QString& scode, const QString& yyyymm);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::monthly
