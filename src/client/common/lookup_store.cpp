/*
 * Builds the lookup dialog's arguments for each code list the screens offer, supplying the select
 * and its parameters, the shown fields, the titles and the widths. The caller adds the receivers
 * before opening the dialog.
 */
#include "common/lookup_store.h"

namespace pomini::ui {

HelpCodeArgs areaCodeLookup() {
    HelpCodeArgs args;
    args.sql = QStringLiteral("select ddno, ddname from ddd");
    // Code and name are shown as one "code/name" pair in two columns of 80 and 140.
    args.fields = QStringLiteral("ddno/ddname");
    args.titles = QStringLiteral("지역번호;지역명");
    args.widths = QStringLiteral("80;140");
    return args;
}

HelpCodeArgs siteLookup(const QString& mid) {
    HelpCodeArgs args;
    args.sql =
        QStringLiteral("select sname, scode from site where snuse = '0' and member_mid = $1");
    args.params = {mid};
    args.fields = QStringLiteral("sname");
    args.titles = QStringLiteral("현장명");
    args.widths = QStringLiteral("220");
    return args;
}

namespace {

// Each of these lookups shows its one name field at width 220; the code stays in the rows for the
// receivers.
HelpCodeArgs nameLookup(const QString& sql, remote::Params params, const QString& field,
                        const QString& title) {
    HelpCodeArgs args;
    args.sql = sql;
    args.params = std::move(params);
    args.fields = field;
    args.titles = title;
    args.widths = QStringLiteral("220");
    return args;
}

}  // namespace

HelpCodeArgs customerLookup(const QString& mid) {
    return nameLookup(QStringLiteral("select cname, ccode from customer where member_mid = $1 "
                                     "and cchk = '1'"),
                      {mid}, QStringLiteral("cname"), QStringLiteral("외주명"));
}

HelpCodeArgs occtypeLookup(const QString& mid) {
    return nameLookup(QStringLiteral("select oname, ocode from occtype where member_mid = $1"),
                      {mid}, QStringLiteral("oname"), QStringLiteral("직종명"));
}

HelpCodeArgs bankLookup(const QString& mid) {
    return nameLookup(QStringLiteral("select bname, bcode from bank where member_mid = $1"),
                      {mid}, QStringLiteral("bname"), QStringLiteral("은행명"));
}

HelpCodeArgs nationalLookup() {
    // Not filtered by member and takes no parameters; the server orders the rows by name.
    return nameLookup(
        QStringLiteral("select ncodename, ncode from nationalcode order by ncodename"), {},
        QStringLiteral("ncodename"), QStringLiteral("국가"));
}

}  // namespace pomini::ui
