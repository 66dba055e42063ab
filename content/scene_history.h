// The player's history and honest luck on the profile.
#pragma once

#include "content/builder.h"
#include "content/catalogue.h"

namespace content {

// The History and luck buttons on the profile's player card, their two screens, and the history
// controller with each case's name and average return.
void BuildHistory(Builder& b, const Content& content);

} // namespace content
