// The fortune wheel in the main screen's fortune panel: eight sectors, the pointer, the spin button, the
// cover, the results, and the button that opens the panel.
#pragma once

#include "content/builder.h"
#include "content/catalogue.h"

namespace content {

void BuildFortune(Builder& builder, const Content& content);

} // namespace content
