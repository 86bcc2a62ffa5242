// Text of every result code (resultCodeText of the public header).
#pragma once

#include "spekt/spekt.h"

namespace spekt::internal {

// Never null: "unknown result code" for values that no operation returns.
const char* resultText(ResultCode code);

}  // namespace spekt::internal
