#pragma once
// The code lookups the screens offer (the rows, fields, titles and widths of
// the lookup dialog); the receivers are the caller's.
#include "common/hlp_one.h"

namespace pomini::ui {

// Area codes: "지역번호", "지역명"; result field ddno.
HelpCodeArgs areaCodeLookup();
// The member's sites in progress by name; result fields scode and sname.
HelpCodeArgs siteLookup(const QString& mid);

}  // namespace pomini::ui
