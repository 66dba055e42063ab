// The sale notice's joining words, kept under their old name for the case drop; the text lives in the
// messages table.
#pragma once

#include "localisation/messages.h"

namespace cases {

inline constexpr const localisation::Message& soldFor = localisation::messages::soldFor;

} // namespace cases
