// Texts drawn into textures: lines wrapped to a width, runs shaped per font and direction, results cached.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/desktop/fonts.h"

namespace desktop {

enum class HAlign { Left, Center, Right };

struct TextStyle {
    int pixels = 24; // font size in window pixels
    bool bold = false;
    int wrapWidth = 0; // in pixels; 0 keeps every paragraph on one line
    HAlign align = HAlign::Left;
    bool rtl = false; // every paragraph reads right to left
    bool operator==(const TextStyle&) const = default;
};

// A text in white on transparent; the colour is applied when it is drawn.
struct RenderedText {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    // The texture of a text, rendered on first use and kept while it is drawn; null for an empty text.
    const RenderedText* Get(const std::string& text, const TextStyle& style);
    // The same text as a surface of its own (the caller frees it), rendered now.
    SDL_Surface* Render(const std::string& text, const TextStyle& style);
    // Width in pixels of a text on one line.
    int Width(const std::string& text, int pixels, bool bold);
    // Ends a frame: textures not drawn for a while are dropped.
    void EndFrame();

    std::uint64_t RenderCount() const { return renders_; }
    std::size_t CachedCount() const { return cache_.size(); }

private:
    struct Key {
        std::string text;
        TextStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        RenderedText rendered;
        std::uint64_t lastFrame = 0;
    };

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    std::unordered_map<Key, Entry, KeyHash> cache_;
    std::uint64_t frame_ = 0, renders_ = 0;
};

} // namespace desktop
