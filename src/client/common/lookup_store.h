#pragma once
// The code lookups the screens offer (the rows, fields, titles and widths of
// the lookup dialog); the caller names the receivers (`targets`).
#include "common/hlp_one.h"

namespace pomini::ui {

// Area codes: "지역번호", "지역명"; fields ddno, ddname.
HelpCodeArgs areaCodeLookup();
// The member's sites in progress by name; fields sname, scode.
HelpCodeArgs siteLookup(const QString& mid);
// Subcontractors that may be chosen (cchk "1"): "외주명"; fields cname, ccode.
HelpCodeArgs customerLookup(const QString& mid);
// Trades: "직종명"; fields oname, ocode.
HelpCodeArgs occtypeLookup(const QString& mid);
// Banks: "은행명"; fields bname, bcode.
HelpCodeArgs bankLookup(const QString& mid);
// Nationalities of every member, by name: "국가"; fields ncodename, ncode.
HelpCodeArgs nationalLookup();

}  // namespace pomini::ui
