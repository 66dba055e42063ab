// Resource lookup by exact name; headless runs learn picture sizes from file headers only. Pictures are
// PNG or WebP files, sounds WAV or Ogg Vorbis files (the page carries the smaller of each).
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace platform {

namespace {

// A missing or unreadable file gives an empty vector and a short file gives just the bytes it has,
// so callers must check the size before indexing.
std::vector<std::uint8_t> ReadHead(const std::string& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Reads four bytes from `at` with no bounds check, so the caller must know that at + 3 is inside
// the vector. Each byte is widened to unsigned before its shift, because a top byte of 0x80 or
// more shifted by 24 would not fit a signed int. Bytes 00 00 01 00 give 256.
std::uint32_t ReadBigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

std::uint32_t ReadLittleEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

std::uint32_t ReadLittleEndian24(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16);
}

// A picture's size is in its first bytes: PNG's IHDR chunk, or WebP's first chunk.
constexpr std::size_t kPictureHead = 30;
// The order is a preference: Load and LoadClip try these in turn and stop at the first file that
// works. FilesIn compares them exactly, so a file ending in ".PNG" is not listed.
const std::vector<std::string> kPictureExtensions{".png", ".webp"};
const std::vector<std::string> kSoundExtensions{".wav", ".ogg"};

// Seconds of sound in a PCM WAV file, read from its header; 0 when the header is not understood.
float WavLength(const std::string& file) {
    const auto b = ReadHead(file, 44);
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return 0;
    const std::uint32_t byteRate = ReadLittleEndian(b, 28);
    const std::uint32_t dataSize = ReadLittleEndian(b, 40);
    // Bytes of sound over bytes per second: 352800 at 176400 a second is 2 seconds. A zero rate
    // would otherwise divide by zero.
    return byteRate ? static_cast<float>(dataSize) / static_cast<float>(byteRate) : 0;
}

// Seconds of sound in an Ogg Vorbis file: the last page's sample position over the identification
// header's rate; 0 when the file is not understood.
float OggLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 28 || std::string(b.begin(), b.begin() + 4) != "OggS") return 0;
    // An Ogg page header is 27 bytes, the last of them counting the segment table entries that
    // follow, one byte each. With one segment the first packet starts at byte 28.
    const std::size_t packet = 27 + b[26];
    if (b.size() < packet + 16 || b[packet] != 1 ||
        std::string(b.begin() + packet + 1, b.begin() + packet + 7) != "vorbis")
        return 0;
    const std::uint32_t rate = ReadLittleEndian(b, packet + 12);
    const std::string bytes(b.begin(), b.end());
    // The check on the first four bytes ensures at least one match, so the result is a real
    // position. The 14 bytes tested below cover the page's 64-bit position field, at offsets 6 to
    // 13.
    const std::size_t last = bytes.rfind("OggS");
    if (rate == 0 || last + 14 > b.size()) return 0;
    const std::uint64_t samples =
        ReadLittleEndian(b, last + 6) | (std::uint64_t(ReadLittleEndian(b, last + 10)) << 32);
    // 441000 samples at a rate of 44100 give 10 seconds.
    return static_cast<float>(static_cast<double>(samples) / rate);
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::vector<std::string>& extensions) {
    std::vector<fs::path> files;
    // With an error code, a folder that is missing or cannot be opened yields an empty list
    // instead of an exception. Subfolders are not entered.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), entry.path().extension()) != extensions.end())
            files.push_back(entry.path());
    // Directory iteration has no defined order, so sorting makes the listing repeatable. Names
    // compare as text: "10" comes before "2".
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.stem().string() < b.stem().string(); });
    return files;
}

// Makes "Sprites" and "Sprites/" give the same keys. An empty folder stays empty, since a lone "/"
// joined to the assets path would replace it with the filesystem root.
std::string FolderKey(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

} // namespace

std::string FindAssetsDir(const std::string& program, std::string* tried) {
    const char* overridden = std::getenv("KNIFECASE_ASSETS");
    // The override is returned as given, with no check for a data folder, and `tried` is left
    // untouched.
    if (overridden && *overridden) return overridden;
    const fs::path folder = fs::path(program).parent_path();
    tried->clear();
    for (const fs::path& candidate : {folder / KNIFECASE_INSTALLED_ASSETS, folder / "assets"}) {
        std::error_code ec;
        if (fs::is_directory(candidate / "data", ec)) return candidate.lexically_normal().string();
        *tried += (tried->empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    return {};
}

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    // Where this link cannot be read, the fallback resolves argv0 against the current directory.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return fs::absolute(argv0, ec).string();
}

std::optional<std::pair<int, int>> PngSize(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes reach the end of the height: signature 0 to 7, chunk length 8 to 11, chunk type 12
    // to 15, width 16 to 19, height 20 to 23.
    if (bytes.size() < 24 || !std::equal(signature, signature + 8, bytes.begin())) return std::nullopt;
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return std::nullopt;
    return std::make_pair(static_cast<int>(ReadBigEndian(bytes, 16)),
                          static_cast<int>(ReadBigEndian(bytes, 20)));
}

std::optional<std::pair<int, int>> WebpSize(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 25 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WEBP")
        return std::nullopt;
    const std::string chunk(bytes.begin() + 12, bytes.begin() + 16);
    if (chunk == "VP8L" && bytes[20] == 0x2F) {
        // Lossless pictures pack width - 1 in the low 14 bits and height - 1 in the next 14. For
        // 640 by 480 the fields hold 639 and 479.
        const std::uint32_t bits = ReadLittleEndian(bytes, 21);
        return std::make_pair(static_cast<int>((bits & 0x3FFF) + 1),
                              static_cast<int>(((bits >> 14) & 0x3FFF) + 1));
    }
    // The lossless case needs only 25 bytes; the two layouts below read up to byte 29.
    if (bytes.size() < 30) return std::nullopt;
    if (chunk == "VP8X")
        return std::make_pair(static_cast<int>(ReadLittleEndian24(bytes, 24) + 1),
                              static_cast<int>(ReadLittleEndian24(bytes, 27) + 1));
    // Lossy pictures carry this three-byte start code before their size, which is stored as is,
    // without the minus one. The mask drops the two scaling bits above each 14-bit number: bytes
    // 80 02 give 640.
    if (chunk == "VP8 " && bytes[23] == 0x9D && bytes[24] == 0x01 && bytes[25] == 0x2A)
        return std::make_pair(static_cast<int>((bytes[26] | bytes[27] << 8) & 0x3FFF),
                              static_cast<int>((bytes[28] | bytes[29] << 8) & 0x3FFF));
    return std::nullopt;
}

std::optional<std::pair<int, int>> PictureSize(const std::vector<std::uint8_t>& bytes) {
    if (auto size = PngSize(bytes)) return size;
    return WebpSize(bytes);
}

Resources::Resources(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

Sprite* Resources::LoadFile(const std::string& key, const std::string& file) {
    // The key decides before the disk is touched, so a loaded picture keeps its object whatever
    // `file` says. Failures are not stored, and a later call tries the file again.
    if (auto found = sprites_.find(key); found != sprites_.end()) return found->second.get();
    const auto size = PictureSize(ReadHead(file, kPictureHead));
    if (!size) return nullptr;
    auto sprite = std::make_unique<Sprite>();
    sprite->name = fs::path(file).stem().string();
    sprite->width = size->first;
    sprite->height = size->second;
    sprite->path = file;
    return sprites_.emplace(key, std::move(sprite)).first->second.get();
}

std::vector<Sprite*> Resources::LoadAll(const std::string& folder) {
    std::vector<Sprite*> result;
    const std::string prefix = FolderKey(folder);
    // Keys are built as folder plus name without extension, so "Sprites/red" found here is the
    // same object Load returns for that path.
    for (const fs::path& file : FilesIn(fs::path(assetsDir_) / prefix, kPictureExtensions))
        if (Sprite* s = LoadFile(prefix + file.stem().string(), file.string())) result.push_back(s);
    return result;
}

Sprite* Resources::Load(const std::string& path) {
    for (const std::string& extension : kPictureExtensions)
        if (Sprite* sprite = LoadFile(path, (fs::path(assetsDir_) / (path + extension)).string()))
            return sprite;
    return nullptr;
}

Sprite* Resources::FromBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
    // The size must be read before `bytes` is moved into the sprite. The name is no key: a second
    // call with the same name makes another sprite, and both are kept as long as this object
    // lives.
    const auto size = PngSize(bytes);
    if (!size) return nullptr;
    auto sprite = std::make_unique<Sprite>();
    sprite->name = name;
    sprite->width = size->first;
    sprite->height = size->second;
    sprite->bytes = std::move(bytes);
    downloaded_.push_back(std::move(sprite));
    // The vector holds owning pointers, so sprites handed out earlier stay put when it grows.
    return downloaded_.back().get();
}

AudioClip* Resources::LoadClipFile(const std::string& key, const std::string& file) {
    if (auto found = clips_.find(key); found != clips_.end()) return found->second.get();
    std::error_code ec;
    // Unlike a picture, a clip needs only an existing file: one whose header is not understood
    // still loads, with length 0.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    auto clip = std::make_unique<AudioClip>();
    clip->name = fs::path(file).stem().string();
    clip->path = file;
    clip->length = fs::path(file).extension() == ".ogg" ? OggLength(file) : WavLength(file);
    return clips_.emplace(key, std::move(clip)).first->second.get();
}

std::vector<AudioClip*> Resources::LoadAllClips(const std::string& folder) {
    std::vector<AudioClip*> result;
    const std::string prefix = FolderKey(folder);
    for (const fs::path& file : FilesIn(fs::path(assetsDir_) / prefix, kSoundExtensions))
        if (AudioClip* c = LoadClipFile(prefix + file.stem().string(), file.string())) result.push_back(c);
    return result;
}

AudioClip* Resources::LoadClip(const std::string& path) {
    for (const std::string& extension : kSoundExtensions)
        if (AudioClip* clip = LoadClipFile(path, (fs::path(assetsDir_) / (path + extension)).string()))
            return clip;
    return nullptr;
}

} // namespace platform
