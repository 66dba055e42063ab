// The application icon: drawn in its own units (256 across) and scaled, so small sizes stay crisp.
#include "content/assetgen/appicon.h"

#include <system_error>

#include "content/assetgen/knifeart.h"

namespace assetgen {

namespace {

constexpr float units = 256;
constexpr float quarterTurn = 0.7853982f; // 45 degrees

// The icon's art in units of k pixels, its corner at `at`; the tile fills the whole picture when bleeding
// (a launcher's mask cuts a shape of its own from it).
Image DrawIcon(int size, float k, Vec at, bool bleed) {
    const auto Scaled = [&](const Ring& ring) {
        Ring scaled;
        for (Vec p : ring)
            scaled.push_back(p * k + at);
        return scaled;
    };
    Image image(size, size);
    const Rgba top = Hex("#3b2f6b"), bottom = Hex("#141024");
    const float s = static_cast<float>(size);
    const Ring tile = bleed ? RoundedRect(0, 0, s, s, 0) : Scaled(RoundedRect(8, 8, 248, 248, 44));
    image.Fill(Coverage(size, size, {tile}), [&](float, float y) { return Mix(top, bottom, y / s); });
    // The case: a lid and a body with a gold clasp, below the knife.
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(44, 118, 212, 206, 14))}), Hex("#e0a526"));
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(52, 126, 204, 198, 10))}), Hex("#5a3d16"));
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(112, 110, 144, 140, 6))}), Hex("#ffd75e"));

    ItemLook knife;
    knife.shape = "drop";
    knife.handle = Hex("#1d1d1d");
    knife.pattern = "solid";
    knife.colours = {Hex("#e8eef5"), Hex("#9fb3c8")};
    Placement placement;
    placement.pivot = {118, 0};
    placement.origin = Vec{units / 2 * k, units * 0.42f * k} + at;
    placement.angle = quarterTurn;
    placement.scale = 0.9f * k;
    DrawItem(image, knife, placement);
    return image;
}

} // namespace

Image AppIcon(int size) {
    return DrawIcon(size, static_cast<float>(size) / units, {0, 0}, false);
}

// The art within the middle 70 %, the safe circle every launcher's mask keeps.
Image MaskableIcon(int size) {
    const float k = static_cast<float>(size) * 0.7f / units;
    const float margin = static_cast<float>(size) * 0.15f;
    return DrawIcon(size, k, {margin, margin}, true);
}

std::string WriteAppIcons(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "Icons";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error) return "cannot create " + folder.string() + ": " + error.message();
    for (int size : appIconSizes) {
        const std::filesystem::path file = folder / (std::to_string(size) + ".png");
        if (!WritePng(AppIcon(size), file.string())) return "cannot write " + file.string();
    }
    const std::filesystem::path maskable = folder / "maskable-512.png";
    if (!WritePng(MaskableIcon(512), maskable.string())) return "cannot write " + maskable.string();
    return {};
}

} // namespace assetgen
