#pragma once
// The SQL of the worker inquiry, the worker choosers (transfer, add to a day,
// ID cards) and the card report.  Every value travels as a bound parameter;
// the statements of one worker run in one transaction.
#include <QString>
#include <QStringList>

#include "common/hlp_one.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::workers {

// The inquiry's conditions as the screen's boxes give them.
struct LaborViewFilter {
    bool junoOk = true, junoError = true;
    bool inProgress = true, closed = true;
    bool native = true, foreign = true;
    bool byName = false, nameStarts = false;
    QString name;
    bool byAge = false;
    int ageBirthYear = 0;  // born in this year or earlier
    bool employed = false;
    bool byMonths = false;
    int months = 10;
    bool byHire = false, byLeave = false;
    QString hireFrom, hireTo, leaveFrom, leaveTo;
    bool managed = false;
    enum class Disability { All, Disabled, Excluded } disability = Disability::All;
    QString today;        // yyyymmdd
    QString onlyScode;    // a site-bound user's site
};

// Who the chooser works for: member, company, program user.
struct ChooserOwner {
    QString mid, ecode, user;
};

// A worker chosen for a day (the target row of "근로자 추가").
struct DayWorker {
    QString ljuno, lname, lscode, lccode, locode;
};

// A worker whose ID card is printed (the target row of "사원증 출력").
struct CardChoice {
    QString ljuno, lname, lsecno, ldumy;
};

class LaborLookupStore {
public:
    explicit LaborLookupStore(remote::Connection& connection) : m_connection(connection) {}

    // The inquiry rows: workers with a valid site, sub-construction of their own
    // site, subcontractor and trade, by name, number and site.  Like every
    // open here it raises the remote errors and leaves `set` as it was.
    void openView(remote::DataSet& set, const QString& mid, const QString& ecode,
                  const LaborViewFilter& filter);

    // "조회" of a chooser: the user's rows of `table` (tm_labor or tm_laborapp)
    // deleted, then the (empty) target list opened from it.
    void clearTargets(remote::DataSet& target, const QString& table, const ChooserOwner& owner);
    // The chooser's source: workers of the member and company by name, of
    // `scode` only, or of every site but `exceptScode` (either may be empty).
    void openWorkers(remote::DataSet& set, const ChooserOwner& owner, const QString& scode,
                     const QString& exceptScode);

    // The member's in-progress sites other than `exceptScode`: "현장명칭", 220.
    static ui::HelpCodeArgs otherSiteLookup(const QString& mid, const QString& exceptScode);
    // Subcontractors that may be chosen ("외주명") and trades ("직종명").
    static ui::HelpCodeArgs subcontractorLookup(const QString& mid);
    static ui::HelpCodeArgs tradeLookup(const QString& mid);

    // Moves one worker to `scode` in one transaction: the transfer log, the
    // history row "2" and the worker in progress there without a card.
    void moveWorker(const ChooserOwner& owner, const QString& ljuno, const QString& scode,
                    const QString& clientIp);

    // Adds the day's wage row of one worker unless he has one on `yyyymmdd`
    // already; false when he was skipped.
    bool addWorkday(const ChooserOwner& owner, const QString& yyyymmdd, const DayWorker& worker,
                    const QString& units);

    // Replaces the user's card choice with `cards`, in one transaction.
    void storeCardChoice(const ChooserOwner& owner, const QList<CardChoice>& cards);
    // The card rows of the user's choice, by site and number.
    void openCards(remote::DataSet& set, const ChooserOwner& owner);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
