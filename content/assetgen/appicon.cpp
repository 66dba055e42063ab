// The application icon: drawn in its own units (256 across) and scaled, so small sizes stay crisp.
#include "content/assetgen/appicon.h"

#include <system_error>

#include "content/assetgen/knifeart.h"

namespace assetgen {

namespace {

constexpr float units = 256;
constexpr float quarterTurn = 0.7853982f; // 45 degrees

Ring Scaled(const Ring& ring, float k) {
    Ring scaled;
    for (Vec p : ring)
        scaled.push_back(p * k);
    return scaled;
}

} // namespace

Image AppIcon(int size) {
    Image image(size, size);
    const float k = static_cast<float>(size) / units;
    const Rgba top = Hex("#3b2f6b"), bottom = Hex("#141024");
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(8, 8, 248, 248, 44), k)}),
               [&](float, float y) { return Mix(top, bottom, y / static_cast<float>(size)); });
    // The case: a lid and a body with a gold clasp, below the knife.
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(44, 118, 212, 206, 14), k)}), Hex("#e0a526"));
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(52, 126, 204, 198, 10), k)}), Hex("#5a3d16"));
    image.Fill(Coverage(size, size, {Scaled(RoundedRect(112, 110, 144, 140, 6), k)}), Hex("#ffd75e"));

    ItemLook knife;
    knife.shape = "drop";
    knife.handle = Hex("#1d1d1d");
    knife.pattern = "solid";
    knife.colours = {Hex("#e8eef5"), Hex("#9fb3c8")};
    Placement placement;
    placement.pivot = {118, 0};
    placement.origin = {units / 2 * k, units * 0.42f * k};
    placement.angle = quarterTurn;
    placement.scale = 0.9f * k;
    DrawItem(image, knife, placement);
    return image;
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
    return {};
}

} // namespace assetgen
