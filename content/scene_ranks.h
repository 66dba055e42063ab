// The ranks list over the main screen, opened from the rank on the profile, and the medals' progress.
#pragma once

#include "content/builder.h"

namespace content {

// Adds the ranks list and its controller after the main screen and the rank controller.
void BuildRankList(Builder& builder);

} // namespace content
