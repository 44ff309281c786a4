#pragma once
// The member's own password checks, shared by the login, "관리자 확인" and the
// settings screen's administrator panel.  The database compares the bcrypt
// hashes; the client never sees a stored password.
#include <QString>

#include "remote/connection.h"

namespace pomini::ui {

class MemberStore {
public:
    explicit MemberStore(remote::Connection& connection) : m_connection(connection) {}

    // True when `password` is the administrator password of administrator ID
    // `aid` (exact, case matters).  False also when the question could not be
    // asked (the failure is in the diagnostic log).
    bool adminPasswordOk(const QString& aid, const QString& password);
    // True when the member's row can be read: the session still stands.
    bool memberReadable(const QString& mid);
    // The same for the program user `puid`.
    bool userPasswordOk(const QString& puid, const QString& password);

private:
    bool ask(const QString& sql, const QString& id, const QString& password);

    remote::Connection& m_connection;
};

}  // namespace pomini::ui
