#pragma once
// The SQL of the session on the application server: the member's row and
// program users for the login, the session keys of the administrator and the
// users, the duplicate-login record (pusermulti) and the logout.  Every value
// travels as a bound parameter; the writes raise the remote errors.
#include <QString>
#include <optional>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::session {

class SessionStore {
public:
    explicit SessionStore(remote::Connection& connection) : m_connection(connection) {}

    // What the login window reads with the member's token, before the person
    // is known: named queries of the application server, which run no SQL
    // text of a session without a person.
    // The session's member row with its companies.  False when the open failed.
    bool openMember(remote::DataSet& set);
    // Program user `puid` (no row if there is none) with its site and company.
    bool openUser(remote::DataSet& set, const QString& puid);

    // The administrator's key of member `mid` cleared: administrator `mmsid`'s
    // while it is still `key` (empty: the session's own administrator), or (at
    // logout) the session's own.
    void clearAdminKey(const QString& mid, const QString& mmsid, const QString& key = {});
    void clearAdminKey(const QString& mid);
    // User `puid`'s key cleared while it is still `key` (empty: the session's
    // own user); `signedOff` also marks the user as signed off.
    void clearUserKey(const QString& mid, const QString& puid, bool signedOff,
                      const QString& key = {});
    // The session's user signed on with session key `key`.
    void setUserKey(const QString& mid, const QString& puid, const QString& key);
    // Logout: user `puid` signed off, if `key` is still the user's key.
    void releaseUser(const QString& mid, const QString& key, const QString& puid);

    // The session's user's current session in pusermulti replaced by `key`.
    void recordUserSession(const QString& mid, const QString& puid, const QString& key);
    // The key of the user's latest session; nullopt when there is none or the
    // open failed.
    std::optional<QString> userSessionKey(const QString& mid, const QString& puid);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::session
