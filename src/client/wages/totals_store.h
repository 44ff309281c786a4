#pragma once
// The SQL of the site totals: one site's statement rows month by month with
// what came before folded into "이월", and all sites' daily wage rows by day,
// statement rows of a month, and statement rows of a year month by month
// with the earlier years carried over.  Periods are compared as ranges on
// the stored date texts, so the indexes on (member, site, date) serve them.
#include <QDate>
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::wages {

// What the rows are grouped by besides the site.
enum class Grouping { Site, SiteCustomer, SiteCustomerTrade };
// The day view's measure: daily wage rows, or their work units.
enum class DayMeasure { Headcount, Units };

// Every open raises the remote errors (the screens run it guarded).
class TotalsStore {
public:
    explicit TotalsStore(remote::Connection& connection) : m_connection(connection) {}

    // One site's statement rows up to the month `to` ("yyyymm"), one row per
    // month key wmym ("000000" for every month before `from`, else yyyymm)
    // and grouping: yyyymm ("이월" or "yyyy-mm"), cname, oname and the sums
    // (wmil, wmin, wortotal, wmkum, wmsd1-3, wmgj1-3, wmgab, wmju, wmbkum,
    // wmykum, wmgkum, sdtotal, gjtotal, total); carry-over first.
    void openSiteMonths(remote::DataSet& set, const QString& mid, const QString& ecode,
                        const QString& scode, const QString& from, const QString& to,
                        Grouping grouping);
    // The site's totals up to `to`, carry-over included: wmincal, wmilcal,
    // worcal, wmkumcal, gabcal, jucal, bkumcal, ykumcal, gkumcal, sdtocal,
    // gjtocal, tocal (one row, zeros without statement rows).
    void openSiteMonthTotals(remote::DataSet& set, const QString& mid, const QString& ecode,
                             const QString& scode, const QString& to);

    // Every site's statement rows of the month `yyyymm` by grouping: sname,
    // cname, oname and the sums of openSiteMonths, ordered by site code.
    void openMonthView(remote::DataSet& set, const QString& mid, const QString& ecode,
                       const QString& yyyymm, Grouping grouping);
    // The totals of openSiteMonthTotals over every site's rows of the month.
    void openMonthViewTotals(remote::DataSet& set, const QString& mid, const QString& ecode,
                             const QString& yyyymm);

    // Every site's daily wage rows from `from` to `to` (dates) by grouping: a
    // local set of sname, cname, oname, scode, ccode, ocode, val<yyyymmdd>
    // for each date (0 when none) and totval; `totals` gets the one row "계"
    // (sname) over all groups.  Ordered by site code and name, customer,
    // trade.
    void openDayView(remote::DataSet& set, remote::DataSet& totals, const QString& mid,
                     const QString& ecode, const QDate& from, const QDate& to, DayMeasure measure,
                     Grouping grouping);

    // The year's statement rows month by month per site, subcontract and
    // grouping, for the groups with rows in the year: scode, sname, cname,
    // oname; in1-in12, w1-w12, kum1-kum12 (rows, work units, gross pay per
    // month); ins, ws, kums (the year); in0, w0, kum0 (every earlier year);
    // intot, wtot, kumtot (both).  Ordered by site name and code, customer,
    // trade.  `totals` gets the same columns summed over the groups (sname
    // "계").
    void openYearView(remote::DataSet& set, remote::DataSet& totals, const QString& mid,
                      const QString& ecode, int year, Grouping grouping);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::wages
