// One case's knife pictures by grade: the lists the strip draws a card's picture from.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/resources.h"

struct WScript {
    std::vector<platform::Sprite*> simpleW;
    std::vector<platform::Sprite*> aquaW;
    std::vector<platform::Sprite*> blueW;
    std::vector<platform::Sprite*> fioletW;
    std::vector<platform::Sprite*> pinkW;
    std::vector<platform::Sprite*> redW;

    static void Describe(platform::ClassBuilder<WScript>& c);
};

namespace cases {

// The list of a grade index (0 "simple" ... 5 "red"); null outside that range.
const std::vector<platform::Sprite*>* GradePictures(const WScript& lists, int grade);

} // namespace cases
