// The backup screen over the main screen, and its button on the profile.
#pragma once

#include "content/builder.h"

namespace content {

void BuildBackup(Builder& b);

} // namespace content
