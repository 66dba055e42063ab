// The colour roulette on the trade tab: the wheel, its pointer, the bet controls, the results and the
// history, filling the panel the main screen made.
#pragma once

#include "content/builder.h"

namespace content {

void BuildRoulette(Builder& builder);

} // namespace content
