#include "tool_common.h"

namespace pomini::tool {

int runLunar(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runSpecial(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runHolidays(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

}  // namespace pomini::tool
