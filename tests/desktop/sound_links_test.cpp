// Sound sources on the mixer (one clip at a time each) and links handed to the opener as one argument.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/links.h"
#include "platform/desktop/sound.h"
#include "platform/engine.h"
#include "tests/desktop/support.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of a tone.
void WriteTone(const fs::path& file, double seconds) {
    const std::uint32_t rate = 22050, samples = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows the first eight bytes: 36 bytes of remaining headers plus
    // two bytes per sample. Two seconds at 22050 Hz are 44100 samples, so 88200 data bytes and a
    // size of 88236.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. The comma operator runs the writes from left to right, which keeps the
    // fields in order.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(samples * 2);
    // 25 samples high and 25 low make a square wave of 22050 / 50 = 441 Hz.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(i % 50 < 25 ? 8000 : -8000));
}

fs::path TempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("knifecase-desktop-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

class SoundTest : public ::testing::Test {
protected:
    // Declared before the engine because members are initialised in order and AssetsIn(dir) needs
    // the finished path.
    fs::path dir = TempDir("sound");
    platform::Engine engine{AssetsIn(dir)};

    static platform::EngineOptions AssetsIn(const fs::path& folder) {
        platform::EngineOptions options;
        options.assetsDir = folder.string();
        return options;
    }

    // Runs after the engine is built but before the test body, so the clips exist by the time a
    // test loads them. Two seconds leaves each clip still playing while its channel is checked.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::create_directories(dir / "Sounds");
        WriteTone(dir / "Sounds" / "Click.wav", 2);
        WriteTone(dir / "Sounds" / "Coins.wav", 2);
    }
    void TearDown() override { fs::remove_all(dir); }

    platform::AudioSource& Source(const std::string& name) {
        return *engine.scene.Create(name).AddComponent<platform::AudioSource>();
    }
};

} // namespace

TEST_F(SoundTest, EachSourcePlaysOneClipAtATimeAtItsVolume) {
    desktop::SoundOutput sound;
    ASSERT_TRUE(sound.Available());
    engine.audio = sound.Output();
    engine.StartScene();
    platform::AudioClip* click = engine.resources.LoadClip("Sounds/Click");
    platform::AudioClip* coins = engine.resources.LoadClip("Sounds/Coins");
    ASSERT_TRUE(click && coins);
    platform::AudioSource& buttons = Source("Buttons");
    platform::AudioSource& wheel = Source("Wheel");
    buttons.volume = 0.5f;

    buttons.PlayOneShot(click);
    const int first = sound.ChannelOf(buttons);
    ASSERT_GE(first, 0);
    // A volume of -1 queries the channel without changing it; half of MIX_MAX_VOLUME (128) is 64.
    EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME / 2);
    buttons.PlayOneShot(coins); // replaces the click on that source
    const int second = sound.ChannelOf(buttons);
    ASSERT_GE(second, 0);
    wheel.PlayOneShot(click); // another source plays alongside
    const int third = sound.ChannelOf(wheel);
    ASSERT_GE(third, 0);
    EXPECT_NE(third, second);

    int playingClick = 0, playingCoins = 0;
    // Mix_AllocateChannels(-1) returns the channel count and allocates nothing. Each comparison
    // adds 0 or 1, so a first click still running on the same chunk as the wheel's would make
    // playingClick 2.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        if (!Mix_Playing(channel)) continue;
        playingClick += Mix_GetChunk(channel) == Mix_GetChunk(third);
        playingCoins += Mix_GetChunk(channel) == Mix_GetChunk(second);
    }
    EXPECT_EQ(playingClick, 1) << "the first click was stopped";
    EXPECT_EQ(playingCoins, 1);

    // A muted source still gets a channel, but at volume 0, although its own volume stays 0.5.
    buttons.mute = true;
    buttons.PlayOneShot(click);
    EXPECT_EQ(Mix_Volume(sound.ChannelOf(buttons), -1), 0);
    buttons.Stop();
    // -1 means that the source holds no channel. Stopping one source must leave the wheel's clip
    // running.
    EXPECT_EQ(sound.ChannelOf(buttons), -1);
    EXPECT_GE(sound.ChannelOf(wheel), 0);
    // The engine belongs to the fixture and outlives the local sound output, so its audio hooks
    // are cleared before that output is destroyed.
    engine.audio = {};
}

TEST(Links, OnlyWebAndStoreLinksAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case c :
         {Case{"https://vk.com/studio", true}, Case{"http://example.com/a?b=c", true},
          Case{"market://details?id=com.studio.game", true}, Case{"HTTPS://EXAMPLE.COM", true},
          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"-h", false},
          Case{"", false}, Case{"https://", false}, Case{"ftp://example.com", false},
          Case{"https://example.com/\nrm", false}, Case{"example.com", false}})
        EXPECT_EQ(desktop::IsOpenableLink(c.url), c.opens) << c.url;
}

// Details and developer pages go under store/apps, while search goes directly under store. The
// query is carried over unchanged, and a web link comes back as it was.
TEST(Links, StoreLinksOpenAsTheStoresWebPage) {
    EXPECT_EQ(desktop::BrowserLink("market://details?id=com.studio.game"),
              "https://play.google.com/store/apps/details?id=com.studio.game");
    EXPECT_EQ(desktop::BrowserLink("market://dev?id=123"), "https://play.google.com/store/apps/dev?id=123");
    EXPECT_EQ(desktop::BrowserLink("market://search?q=knife"),
              "https://play.google.com/store/search?q=knife");
    EXPECT_EQ(desktop::BrowserLink("https://vk.com/studio"), "https://vk.com/studio");
}

TEST(Links, TheOpenerGetsTheLinkAsItsOneArgumentWithNoShellInBetween) {
    const fs::path dir = TempDir("links");
    const fs::path opener = dir / "opener", record = dir / "record";
    {
        // The inner scope closes the script before it is run, since Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream script(opener);
        // The script writes its argument count and first argument to a side file and then renames
        // it, so the wait below can't see a half-written record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".part'\nmv '"
               << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    // A shell would split this link at the space, end the command at the semicolon and expand
    // $(id). Arriving whole, with no "pwned" file made, shows that none interpreted it.
    const std::string url = "https://example.com/a b;touch '" + (dir / "pwned").string() + "'&x=$(id)";
    ASSERT_EQ(desktop::OpenLink(url, opener.string()), "");
    // The opener may still be running when OpenLink returns, so the record is awaited for up to
    // 500 x 10 ms = 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_NE(desktop::OpenLink("file:///etc/passwd", opener.string()), "");
    EXPECT_NE(desktop::OpenLink("https://example.com", (dir / "missing").string()), "");
    fs::remove_all(dir);
}
