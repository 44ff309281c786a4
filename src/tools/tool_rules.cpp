#include "tool_common.h"

namespace pomini::tool {

int runCheck(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runWorktime(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runWage(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

}  // namespace pomini::tool
