#pragma once
// The questions and the one call of the sign-up, before any login: the ID and
// the business number against the directory (base connection, anonymous), the
// area codes of the directory's public copy, and SignUp on the sign-up server.
#include <QJsonObject>
#include <QString>

#include "common/hlp_one.h"
#include "remote/connection.h"

namespace pomini::membership {

class SignUpStore {
public:
    SignUpStore(remote::Connection& base, remote::Connection& signUp)
        : m_base(base), m_signUp(signUp) {}

    // True when a member holds the ID `mid` (exact).  Throws the remote errors.
    bool idTaken(const QString& mid);
    // True when a member's company holds the business number "123-45-67890".
    bool enoTaken(const QString& eno);
    // The area-code lookup over the directory's public copy of the codes
    // (fields ddname, ddno); its rows are read on the base connection.
    static ui::HelpCodeArgs areaCodeLookup();
    remote::Connection& lookupConnection() { return m_base; }

    // Creates the member from the form (columns by their table names); returns
    // the member ID as stored.  A refusal raises remote::DatabaseError.
    QString signUp(const QJsonObject& form);

private:
    remote::Connection& m_base;
    remote::Connection& m_signUp;
};

}  // namespace pomini::membership
