#pragma once
// The remark of a site's day (plwork), which the photo screen and the work
// report both show and save.  Values are bound parameters.
#include <QString>

#include "remote/connection.h"

namespace pomini::daily {

class DayRemarkStore {
public:
    explicit DayRemarkStore(remote::Connection& connection) : m_connection(connection) {}

    // The remark of member, company, date and site; the row is made (empty)
    // when there is none.  Raises the remote errors.
    QString open(const QString& mid, const QString& comcode, const QString& date,
                 const QString& scode);
    // Writes the remark, making the row when there is none.  Raises.
    void save(const QString& mid, const QString& comcode, const QString& date, const QString& scode,
              const QString& text);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::daily
