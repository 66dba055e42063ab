// Font discovery through fontconfig and the cache of opened sizes.
#include "platform/desktop/fonts.h"

#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#include <strings.h>
#endif

namespace desktop {

namespace {

// Coverage does not depend on the size; one size answers for all.
constexpr int kCoverageSize = 16;

} // namespace

// Match uses this name both to ask fontconfig and to check its answer, so a changed spelling here
// also decides whether a face counts as exact.
const char* FamilyOf(FontRole role) {
    switch (role) {
    case FontRole::Latin:
        return "Noto Sans";
    case FontRole::Arabic:
        return "Noto Naskh Arabic";
    case FontRole::Japanese:
        return "Noto Sans CJK JP";
    case FontRole::Korean:
        return "Noto Sans CJK KR";
    case FontRole::Chinese:
        return "Noto Sans CJK SC";
    }
    return "Noto Sans";
}

// The browser's faces come with the page instead (platform/web/fonts.cpp).
#ifndef __EMSCRIPTEN__
namespace {

// Looks up one upright face. The file stays empty when fontconfig returns no match or a match
// without a file, and exact stays false with it.
FontFace Match(FcConfig* config, const char* family, int weight) {
    FontFace face;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have run on the pattern: first the configuration's
    // rules, then the defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig answers with the closest font it has, not only with the family asked for, so a
    // match alone proves nothing and is compared below.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* found = nullptr;
        int index = 0, foundWeight = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the match pattern, so it is copied before FcPatternDestroy
            // frees it.
            face.file = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
            const bool sameFamily = FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                                    strcasecmp(reinterpret_cast<const char*>(found), family) == 0;
            const bool sameWeight = FcPatternGetInteger(match, FC_WEIGHT, 0, &foundWeight) == FcResultMatch &&
                                    foundWeight == weight;
            // Weight counts as well as family: with only the regular face installed, a bold
            // request comes back with the regular weight, exact stays false, and Get emboldens
            // instead.
            face.exact = sameFamily && sameWeight;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

FontFiles FindFonts() {
    FontFiles files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Without a configuration each face keeps an empty file, and Get then returns null for each
    // role.
    if (!config) return files;
    for (std::size_t i = 0; i < kFontRoles; ++i) {
        const auto role = static_cast<FontRole>(i);
        files.regular[i] = Match(config, FamilyOf(role), FC_WEIGHT_REGULAR);
        files.bold[i] = Match(config, FamilyOf(role), FC_WEIGHT_BOLD);
        // Only the regular face is reported, since Get covers an inexact bold one by emboldening
        // the regular.
        if (!files.regular[i].exact)
            std::fprintf(stderr, "knifecase: font \"%s\" not found; using %s\n", FamilyOf(role),
                         files.regular[i].file.empty() ? "nothing" : files.regular[i].file.c_str());
    }
    FcConfigDestroy(config);
    return files;
}
#endif

FontLibrary::FontLibrary(FontFiles files) : files_(std::move(files)) {}

FontLibrary::~FontLibrary() {
    // Failed opens are stored as null and have nothing to close. This must run before TTF_Quit.
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

// The library keeps ownership of the returned font; callers must not close it or use it after the
// library is gone.
TTF_Font* FontLibrary::Get(FontRole role, int pixels, bool bold) {
    const auto key = std::make_tuple(role, pixels, bold);
    // A stored null is returned too, so a file that fails to open is tried and logged once per
    // key.
    if (auto found = open_.find(key); found != open_.end()) return found->second;
    const auto i = static_cast<std::size_t>(role);
    // A missing bold face is drawn emboldened from the regular one.
    const bool realBold = bold && files_.bold[i].exact;
    const FontFace& face = realBold ? files_.bold[i] : files_.regular[i];
    // The index picks the face inside a collection file, where one file holds several.
    TTF_Font* font = face.file.empty() ? nullptr : TTF_OpenFontIndex(face.file.c_str(), pixels, face.index);
    // The style stays set on the opened font, which is why bold is part of the key: the regular
    // font of the same size is a separate object.
    if (font && bold && !realBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (!font && !face.file.empty())
        std::fprintf(stderr, "knifecase: cannot open font %s: %s\n", face.file.c_str(), TTF_GetError());
    open_.emplace(key, font);
    return font;
}

bool FontLibrary::Has(FontRole role, char32_t c) {
    TTF_Font* font = Get(role, kCoverageSize, false);
    return font && TTF_GlyphIsProvided32(font, c) != 0;
}

GlyphCoverage FontLibrary::Coverage() {
    // The function holds a pointer to this library and may open fonts when called, so it must not
    // outlive it.
    return [this](FontRole role, char32_t c) { return Has(role, c); };
}

} // namespace desktop
