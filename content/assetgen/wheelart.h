// The interface pictures: both wheels, their pointer and the won sector's glow, the rating stars, the
// close mark and the loading spinner.
#pragma once

#include <string>

#include "content/assetgen/raster.h"

namespace assetgen {

// The picture of the interface name ("fortunewheel", "star_on", ...); false for a name it does not know.
bool InterfacePicture(const std::string& name, Image& out);

} // namespace assetgen
