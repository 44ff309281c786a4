#pragma once
// The SQL of the labour contract: the company row and the site manager.
#include <QString>

#include "remote/connection.h"

namespace pomini::workers {

struct ContractCompany {
    QString smanager, eaddr1, eaddr2, dddNo, etel, eowner;
};

class ContractStore {
public:
    explicit ContractStore(remote::Connection& connection) : m_connection(connection) {}

    // The member's own company row (`enter.ecode` "00") and the manager of
    // site `scode`; empty values when either is missing.
    ContractCompany company(const QString& mid, const QString& scode);

private:
    remote::Connection& m_connection;
};

}  // namespace pomini::workers
