// The panels whose rows follow the reading direction: mirrored left to right in Arabic.
#pragma once

#include "content/builder.h"

namespace content {

// Marks the still panels (profile, settings, top bar and the modal lists) to mirror in a language read
// from right to left; the moving parts (strips, wheels, scrolled grids) keep their layout. Runs after
// every builder that adds to those panels.
void MirrorForRightToLeft(Builder& builder);

} // namespace content
