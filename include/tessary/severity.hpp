// The severities of Tessary's diagnostics.
#pragma once

#include <cstdint>

namespace tessary {

enum class Severity : int32_t { Unused = 0, Info = 1, Warning = 2, Error = 3, Debug = 4 };

}  // namespace tessary
