#include "tool_common.h"

namespace pomini::tool {

int runDb(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runMember(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runDemo(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

int runTerminal(const Args&, std::istream&, std::ostream&) { throw UsageError("not available yet"); }

}  // namespace pomini::tool
