#pragma once

namespace pomini::core {

// Version of the programs built from this tree.
inline constexpr const char* kVersion = "0.1.0";

}  // namespace pomini::core
