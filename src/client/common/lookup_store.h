#pragma once
// The code lookups the screens offer (the rows, fields, titles and widths of
// the lookup dialog); the caller names the receivers (`targets`).
#include "common/hlp_one.h"

namespace pomini::ui {

// Area codes: "지역번호", "지역명"; fields ddno, ddname.
HelpCodeArgs areaCodeLookup();
// The member's sites in progress by name; fields sname, scode.
HelpCodeArgs siteLookup(const QString& mid);

}  // namespace pomini::ui
