#pragma once
// The working-time routines of a site-day: the day type and settings row
// (pPlTimeOpen), the credited minutes of one worker (pTimeCalc) and of every
// arrival row still waiting to be computed (pTimeAllCalc).  The band rule
// itself is core::buildBandTable / core::pWorkMinSave; this class reads the
// rows it needs and writes the minutes back.
//
// How a screen uses it (the daily screens go through daily::DayQuery, which
// calls these in the right order):
//
//     ui::WorkTimeStore times(connection, g.gsMId, g.gsEcode, g.gsUser);
//     const ui::PlTime day = times.pPlTimeOpen(scode, "20260310");   // day.start "0800"
//     times.pTimeAllCalc(day, "20260310", scode);                     // waiting rows
//     // a correction saved together with its minutes, one transaction:
//     statements.push_back(times.timeCalcStatement(day, date, juno, scode, in, out));
//     connection.executeBatch(provider, statements);
//
// Errors of the connection or the database are raised to the caller.
#include <QDateTime>
#include <QString>
#include <vector>

#include "core/worktime.h"
#include "remote/connection.h"

namespace pomini::ui {

// What pPlTimeOpen hands back: the day type, the settings row of that day type
// (with every column, for callers that read the work units or band minutes)
// and its start time.
struct PlTime {
    core::DayType dayType = core::DayType::Weekday;
    bool hasRow = false;           // false: the site has no row for the day type
    core::ColumnRow row;           // the settings row (empty without one)
    QString start = QStringLiteral("0900");  // "hhmm" of start 1, "0900" without a row
    core::BandTable bands;         // the band table of the work date
};

// An arrival row still waiting for its minutes: the worker and the times the
// minutes are computed from (corrected times win over terminal times; an
// invalid QDateTime is absent).
struct WaitingRow {
    QString juno;
    QDateTime in;
    QDateTime out;
};

class WorkTimeStore {
public:
    // `user` is stamped into pliwdusercalc (the row is then no longer waiting).
    WorkTimeStore(remote::Connection& connection, QString mid, QString comcode, QString user);

    // Day type of `date` ("yyyymmdd") from the member's holiday calendar, the
    // site's settings row of that day type and the band table, in one round trip.
    PlTime pPlTimeOpen(const QString& scode, const QString& date);

    // Credited minutes of one arrival and departure (an invalid QDateTime is absent).
    static int fiWorkMin(const PlTime& day, const QDateTime& in, const QDateTime& out);

    // The update that stores one worker's minutes (for a caller's own batch).
    remote::Statement timeCalcStatement(const PlTime& day, const QString& date,
                                        const QString& juno, const QString& scode,
                                        const QDateTime& in, const QDateTime& out) const;
    // Computes and stores one worker's minutes at once.
    void pTimeCalc(const PlTime& day, const QString& date, const QString& juno,
                   const QString& scode, const QDateTime& in, const QDateTime& out);

    // Computes every waiting arrival row of the site-day (corrected times win
    // over terminal times) and writes all of them in one statement.  Returns
    // the number of rows written; a day with nothing waiting costs one select.
    int pTimeAllCalc(const PlTime& day, const QString& date, const QString& scode);
    // The same for rows the caller already read (the day query gets them with
    // the day preparation): computes their minutes and writes all of them in
    // one statement, only to rows still waiting.  Returns the rows written;
    // no rows cost no round trip.
    int saveAllCalc(const PlTime& day, const QString& date, const QString& scode,
                    const std::vector<WaitingRow>& rows);

private:
    remote::Connection& m_connection;
    QString m_mid;
    QString m_comcode;
    QString m_user;
};

}  // namespace pomini::ui
