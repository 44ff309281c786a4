#pragma once
// The member's company record (enter "00" with company "00") and its two
// passwords.  The old password is compared with the stored hash by the
// database, and the new one is written for the database to hash.
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/hlp_one.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::membership {

// The editable columns of the company record, by name.
using CompanyValues = QMap<QString, QString>;
// The enter columns the member information writes (ename included).
const QStringList& companyColumns();

enum class PasswordKind { Member, Admin };

class MemberInfoStore {
public:
    MemberInfoStore(remote::Connection& app, remote::Connection& base) : m_app(app), m_base(base) {}

    // The area-code lookup after login: the member database's own list
    // (fields ddname, ddno, as the sign-up's).
    static ui::HelpCodeArgs areaCodeLookup();
    // The member's enter row "00" joined with its member row (no passwords).
    // Raises the remote errors, `set` left as it was.
    void open(remote::DataSet& set, const QString& mid);
    // True when another member's company holds the business number (asked of
    // the directory, which alone sees every member).
    bool enoTakenByOther(const QString& eno);
    // The two updates in one transaction.
    void save(const QString& mid, const CompanyValues& values);

    // True when `password` is the current one of that kind, exactly.
    bool passwordOk(PasswordKind kind, const QString& password);
    // Writes `newPassword` when `oldPassword` is still the current one; false
    // when it was not (nothing written).
    bool changePassword(PasswordKind kind, const QString& mid, const QString& oldPassword,
                        const QString& newPassword);

private:
    remote::Connection& m_app;
    remote::Connection& m_base;
};

}  // namespace pomini::membership
