// The online features on the main screen: the daily gift's controller and day cells, the promo-code
// entry, the cross-promotion banner, the rating prompt, the update panel and the outward links.
#pragma once

#include "content/builder.h"

namespace content {

// Wires the panels the main screen made; adds the daily gift controller after the main menu's.
void BuildOnline(Builder& builder);

} // namespace content
