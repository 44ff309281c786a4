#pragma once
// The SQL of the head-office and site notices (usernotice) on the application
// server: those waiting for a user's confirmation, and the confirmations.
// Every value travels as a bound parameter.
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::session {

// One notice, as the confirmation names it.
struct NoticeKey {
    QString mid;
    QString sid;
    QString sdate;
    QString no;
    QString fid;
};

class NoticeStore {
public:
    explicit NoticeStore(remote::Connection& connection) : m_connection(connection) {}

    // How many notices to member `mid` for user `user` still run on `date` and
    // wait for confirmation; 0 also when the question failed.
    int waitingCount(const QString& mid, const QString& user, const QString& date);
    // Those notices (labour ones and general), newest first, with the sender's
    // name and texts for the list.  False when the open failed.
    bool openWaiting(remote::DataSet& set, const QString& mid, const QString& user,
                     const QString& date);
    // Marks one notice confirmed.  Raises the remote errors.
    void confirm(const NoticeKey& key);
    // Marks every notice openWaiting() lists up to `date` confirmed.
    void confirmAll(const QString& mid, const QString& user, const QString& date);

    // The operator notices the signed-in person has hidden, still running on
    // `date`, as a JSON array of [program, date, number, end date] for
    // DirectoryStore::openOperatorNotices.  Raises the remote errors.
    QString operatorNoticeMarks(const QString& date);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::session
