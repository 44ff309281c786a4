#pragma once
// The SQL of the session on the base server: the directory look-ups of the
// login, the operator's notices, the unpaid-fee notices and the usage log row.
// Every value travels as a bound parameter.
#include <QString>
#include <optional>

#include "remote/connection.h"
#include "remote/dataset.h"
#include "session/usage_log.h"

namespace pomini::session {

// Where the directory places a member.
struct MemberServers {
    QString pldbaddress;
    QString dbaddress;
};

// The member's directory row: its application server, kind and withdrawal date.
struct MemberEntry {
    QString mserver;
    QString mchk;
    QString modate;
};

class DirectoryStore {
public:
    explicit DirectoryStore(remote::Connection& connection) : m_connection(connection) {}

    // The database address of the server answering as `appdomain`; nullopt when
    // there is none or the open failed.
    std::optional<QString> serverDbAddress(const QString& appdomain);
    // The database addresses of member `mid`'s application server.
    std::optional<MemberServers> memberServers(const QString& mid);
    // Member `mid`'s directory row (trimmed values).
    std::optional<MemberEntry> memberEntry(const QString& mid);

    // The operator's notices still running on `date` but those in `hidden`
    // (NoticeStore::operatorNoticeMarks, from the member database), oldest
    // first.  False when the open failed.
    bool openOperatorNotices(remote::DataSet& set, const QString& date, const QString& hidden);
    // Member `mid`'s open unpaid-fee notices from month `fromMonth` (yyyyMM) on.
    bool openUnpaidFees(remote::DataSet& set, const QString& mid, const QString& fromMonth);

    // One logdataip row for this login.  Raises the remote errors.
    void logUsage(const QString& logdate, const QString& mid, const QString& uid,
                  const UsageValues& values);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::session
