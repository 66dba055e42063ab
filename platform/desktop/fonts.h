// The Noto faces found through fontconfig, opened per pixel size on first use.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "platform/desktop/unicode.h"

namespace desktop {

struct FontFace {
    std::string file;
    int index = 0;
    bool exact = false; // the family asked for, not a substitute fontconfig picked
};

struct FontFiles {
    std::array<FontFace, kFontRoles> regular, bold;
};

// Asks fontconfig for the family of each role; a role without any match keeps an empty file.
FontFiles FindFonts();
const char* FamilyOf(FontRole role);

class FontLibrary {
public:
    explicit FontLibrary(FontFiles files);
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // The font of a role at a size in pixels; null when the role has no usable file.
    TTF_Font* Get(FontRole role, int pixels, bool bold);
    bool Has(FontRole role, char32_t c);
    GlyphCoverage Coverage();

private:
    FontFiles files_;
    std::map<std::tuple<FontRole, int, bool>, TTF_Font*> open_;
};

} // namespace desktop
