/*
 * Reads the contract's company details. One query on the member's enter row with ecode '00',
 * left-joined to the given site for its manager, is copied field by field into a ContractCompany.
 */
#include "workers/contract_store.h"

#include "remote/dataset.h"

namespace pomini::workers {

ContractCompany ContractStore::company(const QString& mid, const QString& scode) {
    remote::DataSet row;
    ContractCompany c;
    // The company is the member's own row "00"; the site may be missing.
    row.setResult(m_connection.open(QStringLiteral("dstpFind1"),
                        QStringLiteral("select s.smanager, e.eaddr1, e.eaddr2, e.ddd_ddno, e.etel, "
                                       "e.eowner from enter e left join site s on "
                                       "s.member_mid = e.member_mid and s.scode = $2 "
                                       "where e.member_mid = $1 and e.ecode = '00'"),
                        {mid, scode}));
    // An inactive or empty result returns every field empty. A missing site nulls only smanager
    // through the left join, while the company fields still come back.
    if (!row.active() || row.isEmpty()) return c;
    c.smanager = row.asString(QStringLiteral("smanager"));
    c.eaddr1 = row.asString(QStringLiteral("eaddr1"));
    c.eaddr2 = row.asString(QStringLiteral("eaddr2"));
    c.dddNo = row.asString(QStringLiteral("ddd_ddno"));
    c.etel = row.asString(QStringLiteral("etel"));
    c.eowner = row.asString(QStringLiteral("eowner"));
    return c;
}

}  // namespace pomini::workers
