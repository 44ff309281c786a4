#include "common/lookup_store.h"

namespace pomini::ui {

HelpCodeArgs areaCodeLookup() {
    HelpCodeArgs args;
    args.sql = QStringLiteral("select ddno, ddname from ddd");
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

}  // namespace pomini::ui
