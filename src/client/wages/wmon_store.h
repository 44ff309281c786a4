#pragma once
// The SQL of "근로자 일용노무비명세서": the statement of one site-month with
// its derived columns, the site totals, the headcount, one worker's moves in
// the month, the daily wage rows behind one statement row, the member and tax
// settings the day edits compute with, and the edit panel's save as one
// transaction.  Every value travels as a bound parameter.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/wage.h"
#include "core/worktime.h"
#include "remote/remote_error.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::wages {

// The key of one statement row (workmon) besides member, company and month.
struct WmonKey {
    QString juno;
    QString scode;
    QString sucode;
    QString ccode;
    QString ocode;
};

// One day of a statement row: its daily wage row when there is one.
struct WageDay {
    bool exists = false;
    core::WageRow wage;
};
using WageMonth = std::array<WageDay, 31>;

// Distinct workers of a site-month.
struct Headcount {
    int all = 0;
    int men = 0;
    int women = 0;
    int disabled = 0;
    int foreigners = 0;
};

// One day the save writes.
struct DaySave {
    QString date;         // yyyymmdd
    bool existed = false; // the statement row had a daily wage row that day
    bool remove = false;  // existed, and its units became 0 or empty
    core::WageRow wage;   // every money column as the calculation left it
};

// The edit panel's save of one statement row.
struct StatementSave {
    QString mid;
    QString ecode;
    QString yyyymm;
    QString user;
    WmonKey key;
    std::vector<DaySave> days;  // only the days that changed
    // Plain digits; an empty rate leaves wmupr as the daily rows keep it.
    QString upr;
    QString bkum;
    QString ykum;
    QString gkum;
    bool laborRate = false;  // "근로자 등록": the worker's lupr takes `upr` too
    // The stamp of the site-month's last run when the days were read
    // (runStamp), so that a save after a new run writes nothing.
    QString runSeen;
};

// A save refused because an aggregation run rebuilt (or is rebuilding) the
// month's rows since the edit panel read them; the message says so.
class StatementRebuilt : public remote::RemoteError {
public:
    using remote::RemoteError::RemoteError;
};

// The money and unit columns of a daily wage row as the save writes them.
QString wageText(double value);

class WmonStore {
public:
    explicit WmonStore(remote::Connection& connection) : m_connection(connection) {}

    // The statement of site `scode` for yyyymm, ordered by name, number and
    // codes.  False when the open failed.
    bool openStatement(remote::DataSet& set, const QString& mid, const QString& ecode,
                       const QString& scode, const QString& yyyymm);
    // One row of site totals ("현장계").  False when the open failed.
    bool openTotals(remote::DataSet& set, const QString& mid, const QString& ecode,
                    const QString& scode, const QString& yyyymm);
    // Raises the remote errors.
    Headcount headcount(const QString& mid, const QString& ecode, const QString& scode,
                        const QString& yyyymm);
    // The worker's statement rows of the month at every site (" 이동사항 관리").
    bool openMoves(remote::DataSet& set, const QString& mid, const QString& ecode,
                   const QString& yyyymm, const QString& juno);
    // The daily wage rows of one statement row, day N at N - 1.  Raises.
    WageMonth loadDays(const QString& mid, const QString& ecode, const QString& yyyymm,
                       const WmonKey& key);
    // The member's settings row (nmconf) as texts; empty without one.  Raises.
    core::ColumnRow loadSettings(const QString& mid);
    // The income tax row (group "G") in force for yyyymm: the newest table
    // dated in or before that month (its date's first six characters compared
    // with the month, so "20270101" applies to January 2027), else the newest
    // table; its first row by bycode.  All 0 when there is none.  Raises.
    core::TaxRow loadTaxRow(const QString& yyyymm);
    // The worker's daily wage rows on `dates` other than the statement row's
    // own: "yyyy-mm-dd 현장/외주/직종" each, in date order.  Raises.
    QStringList rowsElsewhere(const QString& mid, const QString& ecode, const WmonKey& key,
                              const QStringList& dates);
    // The stamp of the site-month's last aggregation run ("" without one), read
    // with the days the edit panel shows.  Raises.
    QString runStamp(const QString& mid, const QString& ecode, const QString& scode,
                     const QString& yyyymm);
    // The save in one transaction: first the statement row is taken and the
    // run stamp compared with `runSeen` (a run that rebuilt the month since, or
    // is rebuilding it now, makes the save raise StatementRebuilt and
    // write nothing); then each changed day updated or deleted by the
    // statement row's full key, each new day replacing the worker's rows of
    // that date and inserted, then the statement row's rate and insurance
    // amounts and, when asked, the worker's rate.  Raises.
    void save(const StatementSave& save);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::wages
