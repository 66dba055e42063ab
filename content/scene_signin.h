// The sign-in and the ranks on the main screen: the rank controller, the account sync and the Google
// sign-in, wired into the places the main screen keeps for them.
#pragma once

#include "content/builder.h"

namespace content {

// Adds the controllers after the main screen, so that the main menu is activated before them.
void BuildSignIn(Builder& builder);

} // namespace content
