#pragma once
// The SQL of the personal monthly screens: the worker list of the worker
// panel, one worker's days with times over a period, one worker's month with
// its photos, and the registered photo.  Every value is a bound parameter;
// periods are ranges over pliwdnal so the key of the arrival records serves them.
#include <QByteArray>
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::monthly {

// Which workers the panel lists: "진행", "마감", "전체".
enum class WorkerFilter { InProgress, Closed, All };

// Order of the worker list: item 0 "근로자 이름순", item 1 "주민등록번호순".
enum class WorkerOrder { ByName, ByJuno };

// Each open raises the remote errors and leaves its set as it was.
class PersonalStore {
public:
    explicit PersonalStore(remote::Connection& connection) : m_connection(connection) {}

    // Workers of member `mid` and company `ecode` with their register site's
    // name (lname, ljuno, lscode, sname); `onlyScode` restricts the list to one
    // site (a site-bound user).
    void openWorkers(remote::DataSet& set, const QString& mid, const QString& ecode,
                     WorkerFilter filter, const QString& onlyScode, WorkerOrder order);

    // The worker's arrivals from `from` to `to` ("yyyymmdd") at every site,
    // with the departure of the same day and the site, subcontract, customer
    // and trade names; pliwdworkmin as "h:mm" text.  Ordered by date.
    void openTimes(remote::DataSet& set, const QString& mid, const QString& ecode,
                   const QString& juno, const QString& from, const QString& to);

    // The worker's arrivals of month `yyyymm` with both photos of each day.
    void openPhotoMonth(remote::DataSet& set, const QString& mid, const QString& ecode,
                        const QString& juno, const QString& yyyymm);

    // The registered photo's bytes; empty when the worker has none.  Raises
    // the remote errors.
    QByteArray registeredPhoto(const QString& mid, const QString& ecode, const QString& juno);

private:
    remote::Connection& m_connection;
};

// Minutes as SQL text of whole hours, ":" and two-digit minutes, never cut
// ("100:00" stays whole).  `minutes` is an SQL expression.
QString hourMinuteSql(const QString& minutes);

}  // namespace pomini::monthly
