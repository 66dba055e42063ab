// Pictures and sounds found by name in either of their formats (the page carries WebP pictures and Ogg
// Vorbis sounds where they are smaller), their sizes and lengths read from their first bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/resources.h"

namespace fs = std::filesystem;

namespace {

// Odd and unequal, so swapped or rounded dimensions would show.
constexpr int kWidth = 37, kHeight = 21;

bool Have(const char* tool) {
    // The shell's command -v exits with 0 when the tool is on the path; its output is thrown away.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void Write(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before an
    // encoder or the loader opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Head(const fs::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // Cuts the buffer down to what was really read, in case the file is shorter than count.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A picture with some see-through pixels, as a PAM file the encoder reads.
void WritePam(const fs::path& file) {
    std::string bytes = "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) +
                        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // Four bytes a pixel, 37 * 21 * 4 = 3108 in all. The alpha bytes vary with the rest: the first
    // is 3 * 7 = 21.
    for (int i = 0; i < kWidth * kHeight * 4; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    Write(file, bytes);
}

// Lowest byte first, as WAV headers need: 22050 is 0x5622, so four bytes come out as 22 56 00 00.
std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// Mono 16-bit PCM at 22050 Hz, a rising tone of the given length.
void WriteWav(const fs::path& file, double seconds) {
    // Rounds down to whole samples: 0.25 s gives 5512, which is why the tests compare lengths with
    // a tolerance.
    const auto samples = static_cast<std::uint32_t>(seconds * 22050);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i)
        data += LittleEndian(static_cast<std::uint16_t>((i * 97) % 20000), 2);
    // The RIFF size counts what follows it: 36 bytes of header plus two per sample, so 5512
    // samples give 11024 data bytes and a size of 11060. The byte rate of 44100 is 22050 samples
    // of two bytes.
    Write(file, "RIFF" + LittleEndian(36 + samples * 2, 4) + "WAVEfmt " + LittleEndian(16, 4) +
                    LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(22050, 4) +
                    LittleEndian(44100, 4) + LittleEndian(2, 2) + LittleEndian(16, 2) + "data" +
                    LittleEndian(samples * 2, 4) + data);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns before any directory is made and the test body doesn't run; remove_all
        // in TearDown accepts a path that isn't there.
        if (!Have("cwebp") || !Have("oggenc"))
            GTEST_SKIP() << "cwebp and oggenc are needed (webp, vorbis-tools)";
        fs::create_directories(dir / "Sprites");
        fs::create_directories(dir / "Sounds");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("knifecase-resources-" + std::to_string(getpid()));
};

TEST_F(ResourcesTest, WebpPicturesOfEveryKindAreFoundWithTheirSize) {
    WritePam(dir / "picture.pam");
    // Lossless (VP8L), lossy with transparency (VP8X) and lossy without (VP8).
    const struct {
        const char* name;
        const char* options;
    } kinds[] = {{"lossless", "-lossless"}, {"seethrough", "-q 80"}, {"solid", "-q 80 -noalpha"}};
    for (const auto& kind : kinds)
        Run("cwebp -quiet " + std::string(kind.options) + " " + (dir / "picture.pam").string() + " -o " +
            (dir / "Sprites" / (std::string(kind.name) + ".webp")).string());
    // The page's stand-in until the picture arrives: the first 30 bytes alone.
    Write(dir / "Sprites" / "waiting.webp", Head(dir / "Sprites" / "solid.webp", 30));

    // Created only after the files are in place, so it can find them whenever it looks.
    platform::Resources resources(dir.string());
    const std::vector<platform::Sprite*> sprites = resources.LoadAll("Sprites/");
    std::vector<std::string> names;
    for (const platform::Sprite* sprite : sprites) {
        names.push_back(sprite->name);
        EXPECT_EQ(sprite->width, kWidth) << sprite->name;
        EXPECT_EQ(sprite->height, kHeight) << sprite->name;
    }
    // Names come without folder or extension, in alphabetical order; the 30-byte file is listed
    // with its full size like the others.
    EXPECT_EQ(names, (std::vector<std::string>{"lossless", "seethrough", "solid", "waiting"}));
    // The same pointer as in the list, so both calls share one Sprite for a name.
    EXPECT_EQ(resources.Load("Sprites/seethrough"), sprites[1]);
    EXPECT_EQ(resources.Load("Sprites/missing"), nullptr);
}

TEST_F(ResourcesTest, OggAndWavSoundsAreFoundWithTheirLength) {
    WriteWav(dir / "Sounds" / "short.wav", 0.25);
    // Kept outside Sounds, so only its Ogg version can be found there and the count below stays at
    // two.
    WriteWav(dir / "long.wav", 1.5);
    Run("oggenc -Q -q 3 " + (dir / "long.wav").string() + " -o " + (dir / "Sounds" / "long.ogg").string());

    platform::Resources resources(dir.string());
    const std::vector<platform::AudioClip*> clips = resources.LoadAllClips("Sounds/");
    ASSERT_EQ(clips.size(), 2u);
    // Sorted by name: "long" comes first although short.wav was written earlier.
    EXPECT_EQ(clips[0]->name, "long");
    EXPECT_NEAR(clips[0]->length, 1.5, 0.01);
    EXPECT_EQ(clips[1]->name, "short");
    EXPECT_NEAR(clips[1]->length, 0.25, 0.01);
    EXPECT_EQ(resources.LoadClip("Sounds/long"), clips[0]);
}

} // namespace
