#pragma once
// The member's holiday calendar (plday): one row per month with a flag per
// day.  A year "exists" when its January row does.
#include <QString>

#include "remote/connection.h"

namespace pomini::ui {

class HolidayStore {
public:
    explicit HolidayStore(remote::Connection& connection) : m_connection(connection) {}

    // False also when the question could not be asked.
    bool yearExists(const QString& mid, int year);
    // The month's 31 flags ("1" holiday) into `flags`; false without a row.
    // Raises the remote errors: a calendar that could not be read is not a
    // month without a row.
    bool readMonth(const QString& mid, const QString& yyyymm, QString& flags);
    // The same, false also when the question could not be asked.
    bool loadMonth(const QString& mid, const QString& yyyymm, QString& flags);
    // Writes the month's 31 flags; raises the remote errors.
    void saveMonth(const QString& mid, const QString& yyyymm, const QString& flags);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::ui
