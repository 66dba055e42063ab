// The contract screen's controller, wired into the contract panel the main screen made.
#pragma once

#include "content/builder.h"

namespace content {

void BuildContractScreen(Builder& b);

} // namespace content
