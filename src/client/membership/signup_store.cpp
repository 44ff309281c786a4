#include "membership/signup_store.h"

#include "remote/dataset.h"

namespace pomini::membership {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

bool anyRow(remote::Connection& connection, const QString& sql, const remote::Params& params) {
    return !connection.open(kProvider, sql, params).rows.empty();
}

}  // namespace

bool SignUpStore::idTaken(const QString& mid) {
    return anyRow(m_base, QStringLiteral("select mid from member where mid = $1"), {mid});
}

bool SignUpStore::enoTaken(const QString& eno) {
    return anyRow(m_base, QStringLiteral("select eno from enter where eno = $1"), {eno});
}

ui::HelpCodeArgs SignUpStore::areaCodeLookup() {
    ui::HelpCodeArgs args;
    // The only area-code query made before login (base table ddd, public copy).
    args.sql = QStringLiteral("select ddname, ddno from ddd where ddno is not null");
    args.fields = QStringLiteral("ddname;ddno");
    args.titles = QStringLiteral("지역명;지역번호");
    args.widths = QStringLiteral("140;80");
    return args;
}

QString SignUpStore::signUp(const QJsonObject& form) { return m_signUp.signUp(form); }

}  // namespace pomini::membership
