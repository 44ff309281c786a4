/*
 * Runs a site-day's steps in a fixed order: the start time from pPlTimeOpen, then
 * DayStore::prepare with that start, then saveAllCalc on the rows prepare reported as waiting. run
 * adds the ordered list. m_day, m_faceSite and m_computed keep the last prepare's results for the
 * accessors.
 */
#include "daily/day_query.h"

namespace pomini::daily {

// m_times is built from the members, not the parameters: members initialise in declaration order,
// so m_mid and m_comcode already hold the moved values.
DayQuery::DayQuery(remote::Connection& connection, QString mid, QString comcode, QString user)
    : m_connection(connection),
      m_mid(std::move(mid)),
      m_comcode(std::move(comcode)),
      m_times(connection, m_mid, m_comcode, std::move(user)),
      m_store(connection) {}

SiteDay DayQuery::siteDay(const QString& date, const QString& scode) const {
    return {m_mid, m_comcode, date, scode};
}

void DayQuery::prepare(const QString& date, const QString& scode, const Options& options) {
    // Reset first so that a prepare that raises reports no computed rows.
    m_computed = 0;
    m_day = m_times.pPlTimeOpen(scode, date);
    std::vector<ui::WaitingRow> waiting;
    // The optional address becomes a pointer, so an unset Options passes null and the
    // authorisation step is skipped.
    m_faceSite = m_store.prepare(siteDay(date, scode), m_day.start,
                                 options.appAddress ? &*options.appAddress : nullptr, &waiting);
    m_computed = m_times.saveAllCalc(m_day, date, scode, waiting);
}

void DayQuery::run(remote::DataSet& set, const QString& date, const QString& scode,
                   DayOrder order, const Options& options) {
    prepare(date, scode, options);
    m_store.openList(set, siteDay(date, scode), order);
    set.setIndexFieldNames(fsDayOrderFields(order));
    set.first();
}

}  // namespace pomini::daily
