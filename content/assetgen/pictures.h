// The pictures that are not catalogue items: grade backgrounds, smokes, rank icons, case artwork, UI.
#pragma once

#include <string>

#include "content/assetgen/knifeart.h"
#include "content/assetgen/raster.h"

namespace assetgen {

// The grade's background behind a knife picture, by grade index 0 "simple" ... 5 "red".
Image GradeBackground(int grade);

// The grade's smoke cloud; `up` lies along the top of the picture, otherwise along the bottom.
Image Smoke(int grade, bool up);

// The icon of rank 1 to 18.
Image RankIcon(int rank);

// A case: a crate in the colours of its dearest knife, with that knife on the front.
Image CaseArtwork(const ItemLook& emblem, int caseIndex);

Image CoinPicture();
Image AvatarPicture();

// A main tab's picture ("profilesp", "casesppres", ...) or a sub-tab's ("Active", "Noactive").
// Returns false for a name it does not know.
bool TabPicture(const std::string& name, Image& out);

} // namespace assetgen
