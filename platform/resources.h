// Pictures and sound clips by resource path ("Sprites/red", "Smokes/", "RanksIco/3") from the assets folder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    std::string path;                // file on disk, empty for a downloaded picture
    std::vector<std::uint8_t> bytes; // encoded picture of a downloaded sprite
};

struct AudioClip {
    std::string name;
    std::string path;
    float length = 0; // seconds
};

// The folder of the game's pictures, sounds and data for the program at `program`: $KNIFECASE_ASSETS when
// set, else the installed layout's folder beside the program, else the build tree's assets/ beside it.
// Both are relative to the program, so a moved tree keeps working. Empty, with the folders it tried in
// `tried`, when none holds the data.
std::string FindAssetsDir(const std::string& program, std::string* tried);
// The running program's own file, from /proc/self/exe, else `argv0`.
std::string ProgramPath(const char* argv0);

// Reads the size of a PNG, a WebP or either picture from its first 30 bytes; no pixels are decoded.
std::optional<std::pair<int, int>> PngSize(const std::vector<std::uint8_t>& bytes);
std::optional<std::pair<int, int>> WebpSize(const std::vector<std::uint8_t>& bytes);
std::optional<std::pair<int, int>> PictureSize(const std::vector<std::uint8_t>& bytes);

class Resources {
public:
    explicit Resources(std::string assetsDir);

    const std::string& AssetsDir() const { return assetsDir_; }
    // Every picture under a folder ("Sprites/"), ordered by name; the same objects on every call.
    std::vector<Sprite*> LoadAll(const std::string& folder);
    // One picture by path without extension ("RanksIco/3"); null when there is none.
    Sprite* Load(const std::string& path);
    // A picture made from downloaded PNG bytes; null when the bytes are no PNG.
    Sprite* FromBytes(const std::string& name, std::vector<std::uint8_t> bytes);
    std::vector<AudioClip*> LoadAllClips(const std::string& folder);
    AudioClip* LoadClip(const std::string& path);

private:
    Sprite* LoadFile(const std::string& key, const std::string& file);
    AudioClip* LoadClipFile(const std::string& key, const std::string& file);

    std::string assetsDir_;
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::vector<std::unique_ptr<Sprite>> downloaded_;
};

} // namespace platform
