#pragma once
// The SQL of a site-day that every daily screen asks: the day preparation
// (the database functions that turn the terminal reads into arrival and
// departure rows) and the day's list of arrived workers.  Values travel as
// bound parameters.
#include <QString>
#include <vector>

#include "common/work_time_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::daily {

// How the day's list is ordered: "근로자 이름순" or "주민등록번호순".
enum class DayOrder { ByName, ByNumber };

// The list's index fields of an order, for DataSet::setIndexFieldNames.
QString fsDayOrderFields(DayOrder order);

// The day's list statement ($1 member, $2 company, $3 date, $4 site) in `order`.
QString dayListSql(DayOrder order);

// The site and date of a query, with the session's member and company.
struct SiteDay {
    QString mid;
    QString comcode;
    QString date;   // "yyyymmdd"
    QString scode;
};

class DayStore {
public:
    explicit DayStore(remote::Connection& connection) : m_connection(connection) {}

    // Brings the day's rows up to date from the terminal reads, in one
    // statement: on a face site (syschk "2") pnmrfauthj first when
    // `appAddress` is given, then pnmrfinzzz, then pnmrfin with start time
    // `start` ("hhmm"); on any other site pnmrfin alone.  True for a face site.
    // With `waiting`, also the rows still waiting for their minutes once
    // prepared (WorkTimeStore::saveAllCalc takes them), in the same round trip.
    bool prepare(const SiteDay& day, const QString& start, const QString* appAddress,
                 std::vector<ui::WaitingRow>* waiting = nullptr);

    // The day's arrival rows of workers registered with the company, with
    // their departure, names, codes and credited minutes ("workmin" as H:MM);
    // no photo bytes ("hasinpic", "hasoutpic", "haslpphoto" are 1 where there
    // are photos).  Raises the remote errors (the set stays closed).
    void openList(remote::DataSet& set, const SiteDay& day, DayOrder order);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::daily
