#pragma once
// The questions of "일일 출/퇴근 직종별 작업일보": a site's headcount by
// subcontractor and trade up to a work date, the workers of a trade on the
// date, and the work content of each trade (pliworkmemo).  Values are bound
// parameters.
#include <QString>
#include <vector>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::daily {

// A trade of the headcount: subcontractor and trade code.
struct MemoTradeKey {
    QString ccode;
    QString ocode;
};

// One worker of the day, by trade.
struct MemoWorker {
    QString ccode;
    QString ocode;
    QString ljuno;
    QString lname;
};

class BWMemoStore {
public:
    explicit BWMemoStore(remote::Connection& connection) : m_connection(connection) {}

    // One row per subcontractor and trade with arrival rows at the site up to
    // `date`: scode, ccode, cname, ocode, oname, dinwon (on the date), minwon
    // (the date's month up to it), jdinwon (the day before), jinwon (before
    // the date), totinwon (up to and with it), djval 0; ordered by cname,
    // ccode, oname, ocode.  Raises the remote errors.
    void openHeads(remote::DataSet& set, const QString& mid, const QString& comcode,
                   const QString& scode, const QString& date);
    // The workers of one trade on the date: ljuno, lname, by name then number
    // (`byName`) or by number.
    void openWorkers(remote::DataSet& set, const QString& mid, const QString& comcode,
                     const QString& scode, const QString& date, const MemoTradeKey& trade,
                     bool byName);
    // Every worker of the date, by trade, in the export's order (name, number).
    std::vector<MemoWorker> dayWorkers(const QString& mid, const QString& comcode,
                                       const QString& scode, const QString& date);
    // The work content of a trade on the date; an empty row is made when there
    // is none.
    QString workMemo(const QString& mid, const QString& comcode, const QString& scode,
                     const QString& date, const MemoTradeKey& trade);
    // The work content of every trade of the date that has one, for the
    // workbooks (no rows are made): ccode, ocode, plmmemo.
    std::vector<std::pair<MemoTradeKey, QString>> dayMemos(const QString& mid,
                                                           const QString& comcode,
                                                           const QString& scode,
                                                           const QString& date);
    // Writes the work content (making the row when it is gone).
    void saveWorkMemo(const QString& mid, const QString& comcode, const QString& scode,
                      const QString& date, const MemoTradeKey& trade, const QString& text);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::daily
