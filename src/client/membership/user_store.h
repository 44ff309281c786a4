#pragma once
// The SQL of the program users ("사용자정보").  Passwords are stored as hashes
// by the database: the list carries a mask, and a password is written only
// when one is typed.
#include <QString>

#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::membership {

struct UserValues {
    QString puname;
    QString puscode;
    QString ptemail;
    QString pthp;
    QString pupw;             // empty: unchanged (an existing user)
    bool loginInUse = false;  // "사용중"; "미사용" empties the session key
};

class UserStore {
public:
    explicit UserStore(remote::Connection& connection) : m_connection(connection) {}

    // Every user of the member with his site name, ordered by ID.
    bool openList(remote::DataSet& set, const QString& mid);
    // False also when the question could not be asked.
    bool exists(const QString& mid, const QString& puid);
    // Raise the remote errors.
    void insert(const QString& mid, const QString& puid, const UserValues& v);
    void update(const QString& mid, const QString& puid, const UserValues& v);
    void remove(const QString& mid, const QString& puid);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::membership
