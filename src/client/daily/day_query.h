#pragma once
// The "조회" of a site-day, the same for every daily screen (and the
// benchmark): the site's start time of the day type (pPlTimeOpen), the day
// preparation from the terminal reads, the credited minutes of every row
// still waiting (pTimeAllCalc), then the day's list.  On a face site the
// face-tablet reads (pnmrfinzzz) are always taken before the card reads
// (pnmrfin), whichever screen asks, so the day's rows do not depend on which
// screen was opened first.
//
// How a screen calls it (inside runGuarded; errors are raised):
//
//     daily::DayQuery query(connection, g.gsMId, g.gsEcode, g.gsUser);
//     query.run(m_list, date, scode, daily::DayOrder::ByName);   // the list is open
//     query.day().start;            // the start time that was used
//     query.times();                // WorkTimeStore for a correction's minutes
//
// The photo screen publishes the site's workers to the tablets first:
//
//     daily::DayQuery::Options o;
//     o.appAddress = g.gsMYAPPSERVERIP;      // pnmrfauthj before pnmrfinzzz
//     query.run(m_list, date, scode, order, o);
//
// A screen with a list of its own calls prepare() and then opens its list.
#include <QString>
#include <optional>

#include "common/work_time_store.h"
#include "daily/day_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::daily {

class DayQuery {
public:
    struct Options {
        // Set: on a face site pnmrfauthj(member, company, site, address) runs first.
        std::optional<QString> appAddress;
    };

    DayQuery(remote::Connection& connection, QString mid, QString comcode, QString user);

    // Start time, preparation and minutes of the site-day ("yyyymmdd").
    // Raises the remote errors.
    void prepare(const QString& date, const QString& scode, const Options& options = {});
    // prepare(), then the day's list into `set` (DayStore::openList) in
    // `order`.  Raises the remote errors, also when the list did not open.
    void run(remote::DataSet& set, const QString& date, const QString& scode, DayOrder order,
             const Options& options = {});

    // The day type, settings row, start time and band table of the last prepare().
    const ui::PlTime& day() const { return m_day; }
    // True when the last prepare() found a face site (syschk "2").
    bool faceSite() const { return m_faceSite; }
    // Rows whose minutes the last prepare() computed.
    int computed() const { return m_computed; }
    ui::WorkTimeStore& times() { return m_times; }
    DayStore& store() { return m_store; }
    SiteDay siteDay(const QString& date, const QString& scode) const;

private:
    remote::Connection& m_connection;
    QString m_mid;
    QString m_comcode;
    ui::WorkTimeStore m_times;
    DayStore m_store;
    ui::PlTime m_day;
    bool m_faceSite = false;
    int m_computed = 0;
};

}  // namespace pomini::daily
