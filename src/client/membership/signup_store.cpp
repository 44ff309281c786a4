#include "membership/signup_store.h"

#include "remote/dataset.h"

namespace pomini::membership {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

// Before login the base server answers only its named queries.
remote::QueryResult named(remote::Connection& connection, const QString& query,
                          const remote::Params& params) {
    return connection.openNamed(kProvider, query, params);
}

}  // namespace

bool SignUpStore::idTaken(const QString& mid) {
    return !named(m_base, QStringLiteral("member_entry"), {mid}).rows.empty();
}

bool SignUpStore::enoTaken(const QString& eno) {
    const remote::QueryResult r = named(m_base, QStringLiteral("eno_taken"), {eno});
    if (r.rows.empty() || r.rows[0].empty()) return false;
    const QVariant v = r.rows[0][0];
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == QLatin1String("t");
}

ui::HelpCodeArgs SignUpStore::areaCodeLookup() {
    ui::HelpCodeArgs args;
    // The area codes before login: the base server's named query over its
    // public copy of the codes (ddno, ddname).
    args.namedQuery = QStringLiteral("area_codes");
    args.fields = QStringLiteral("ddname;ddno");
    args.titles = QStringLiteral("지역명;지역번호");
    args.widths = QStringLiteral("140;80");
    return args;
}

QString SignUpStore::signUp(const QJsonObject& form) { return m_signUp.signUp(form); }

}  // namespace pomini::membership
