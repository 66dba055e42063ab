// The Noto faces the page carries in its bundle, one file per role and weight.
#include "platform/desktop/fonts.h"

namespace desktop {

namespace {

// Where the bundle's faces sit in the page's file system; the CJK faces are cut to the game's texts.
const char* FileOf(FontRole role, bool bold) {
    switch (role) {
    case FontRole::Latin:
        return bold ? "/fonts/NotoSans-Bold.ttf" : "/fonts/NotoSans-Regular.ttf";
    case FontRole::Arabic:
        return bold ? "/fonts/NotoNaskhArabic-Bold.ttf" : "/fonts/NotoNaskhArabic-Regular.ttf";
    case FontRole::Japanese:
        return bold ? "/fonts/NotoSansCJKjp-Bold.otf" : "/fonts/NotoSansCJKjp-Regular.otf";
    case FontRole::Korean:
        return bold ? "/fonts/NotoSansCJKkr-Bold.otf" : "/fonts/NotoSansCJKkr-Regular.otf";
    case FontRole::Chinese:
        return bold ? "/fonts/NotoSansCJKsc-Bold.otf" : "/fonts/NotoSansCJKsc-Regular.otf";
    }
    return "/fonts/NotoSans-Regular.ttf";
}

} // namespace

FontFiles FindFonts() {
    FontFiles files;
    for (std::size_t i = 0; i < kFontRoles; ++i) {
        const auto role = static_cast<FontRole>(i);
        files.regular[i] = FontFace{FileOf(role, false), 0, true};
        files.bold[i] = FontFace{FileOf(role, true), 0, true};
    }
    return files;
}

} // namespace desktop
