// The browser build on a phone's screen in headless Chromium, served by a real knifecase-server: touch
// sign-in, a case kept through the page's console and held by the backend, the same knife as the
// native console's, the keyboard for text fields, the device kept across visits, the game drawn.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/web/browser.h"

namespace web_test {
namespace {

using namespace knifecase::server::support;

// The account, a case bought, opened to its stop and kept: what the page and the native console run.
const std::vector<std::string> kOpening = {
    "wait 3",
    "pref set Coins int 100000",
    "call MainMenu.caseandshop",
    "call casechoose.opencase 3",
    "call casechoose.podtv 3",
    "call casechoose.Ok",
    "until CaseScript.dropPan.@active == true 30",
    "call CaseScript.SaveKnife",
    "wait 2",
    "list SaveWeapon.invitems",
    // The rank bar's percentage goes through the browser's own number formatting.
    "pref set Exp int 457",
    "wait 0.1",
    "get RankManager.process.@text",
};

// A portrait phone: the landscape game sits in a band with bars above and below.
constexpr Screen kPhone{390, 844, 3, true};

bool Built() {
    return std::filesystem::exists(PageDir() + "/index.html") &&
           std::filesystem::exists("/usr/bin/chromedriver");
}

// The console's path to the scene object at a slash-separated path below MainMenu, by the children's
// places in the dump of MainMenu's tree.
std::string ConsolePath(const Json& tree, const std::string& objectPath) {
    std::string path = "MainMenu";
    const Json* node = &tree;
    std::istringstream steps(objectPath.substr(objectPath.find('/') + 1));
    for (std::string step; std::getline(steps, step, '/');) {
        const Json& children = (*node)["children"];
        const auto found = std::find_if(children.begin(), children.end(),
                                        [&](const Json& child) { return child["name"] == step; });
        if (found == children.end()) return "no " + step + " in " + objectPath;
        path += ".@child[" + std::to_string(found - children.begin()) + "]";
        node = &*found;
    }
    return path;
}

// A box's background, its commonest colour, and its ink, the colour farthest from the background.
struct BoxColours {
    std::array<int, 3> background{}, ink{};
};

BoxColours ColoursIn(const unsigned char* pixels, int width, int height, const Json& box, double pixelRatio) {
    const auto edge = [&](const char* at, const char* size, int limit) {
        const double from = box[at].get<double>() * pixelRatio;
        return std::pair{std::clamp(static_cast<int>(from), 0, limit),
                         std::clamp(static_cast<int>(from + box[size].get<double>() * pixelRatio), 0, limit)};
    };
    const auto [x0, x1] = edge("x", "width", width);
    const auto [y0, y1] = edge("y", "height", height);
    const auto at = [&](int x, int y) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    std::map<std::array<int, 3>, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[at(x, y)];
    BoxColours found;
    if (counts.empty()) return found;
    found.background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;
    const auto distance = [&](const std::array<int, 3>& c) {
        int sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += (c[i] - found.background[i]) * (c[i] - found.background[i]);
        return sum;
    };
    found.ink = found.background;
    for (const auto& [colour, count] : counts)
        if (distance(colour) > distance(found.ink)) found.ink = colour;
    return found;
}

// Whether the ink lies on the way from the background to the colour, most of the way there: a glyph's
// edge pixels mix the two, its core is the colour itself.
bool InkIs(const BoxColours& seen, const std::array<double, 3>& colour) {
    double along = 0, length = 0;
    for (int i = 0; i < 3; ++i) {
        along += (seen.ink[i] - seen.background[i]) * (colour[i] - seen.background[i]);
        length += (colour[i] - seen.background[i]) * (colour[i] - seen.background[i]);
    }
    const double share = length > 0 ? along / length : 0;
    for (int i = 0; i < 3; ++i)
        if (std::abs(seen.ink[i] - (seen.background[i] + share * (colour[i] - seen.background[i]))) > 8)
            return false;
    return share > 0.6 && share < 1.05;
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Built()) {
            // ./test builds the page and insists; a build folder of the desktop alone may lack it.
            if (std::getenv("KNIFECASE_REQUIRE_WEB")) FAIL() << "no page in " << PageDir();
            GTEST_SKIP() << "no page in " << PageDir()
                         << " (cmake --preset web && cmake --build --preset web)";
        }
        std::string error;
        server_ =
            ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_.File("knifecase.db"),
                                  "--web", PageDir(), "--set", "version=" KNIFECASE_VERSION},
                                 dir_.File("server.log"), &error);
        ASSERT_TRUE(server_) << error;
        ASSERT_FALSE(server_->Urls().empty());
        url_ = server_->Urls().front();
        browser_ = Browser::Start(dir_.Path(), kPhone, &error);
        ASSERT_TRUE(browser_) << error;
    }

    // Opens the page with the given query and taps "Play on this device" with a finger.
    void SignInByTap(const std::string& query) {
        ASSERT_EQ(browser_->Open(url_ + "/" + query), "");
        const auto button = browser_->Centre("MainMenu/autpan/podklbut2");
        ASSERT_TRUE(button) << "the sign-in button is not on the page";
        ASSERT_EQ(browser_->Tap(button->first, button->second), "");
    }

    Json Reply(const std::string& line) {
        const std::string reply = browser_->Command(line);
        Json parsed = Json::parse(reply, nullptr, false);
        EXPECT_EQ(parsed.is_object() ? parsed["ok"] : Json(), true) << line << " -> " << reply;
        return parsed;
    }

    // The same lines in `knifecase --automate` against the same server; its reply lines.
    std::vector<std::string> Native(const std::vector<std::string>& lines, const std::string& flags) {
        std::string script;
        for (const std::string& line : lines)
            script += line + "\n";
        WriteFile(dir_.File("native.txt"), script);
        const std::string command = std::string(KNIFECASE_BINARY_DIR) + "/knifecase --automate --server " +
                                    url_ + " " + flags + " < " + dir_.File("native.txt") + " > " +
                                    dir_.File("native.out");
        EXPECT_EQ(RunProgram({"/bin/sh", "-c", command}, dir_.File("native.log")), 0)
            << ReadWholeFile(dir_.File("native.log"));
        std::vector<std::string> replies;
        std::istringstream out(ReadWholeFile(dir_.File("native.out")));
        for (std::string line; std::getline(out, line);)
            replies.push_back(line);
        return replies;
    }

    TempDir dir_{"knifecase-web-test"};
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Browser> browser_;
    std::string url_;
};

TEST_F(PageTest, ATapSignsInAndTheKeptKnifeIsTheNativeConsolesAndOnTheBackend) {
    SignInByTap("?automate=1&seed=7&device-id=page-player");
    std::vector<std::string> page;
    for (const std::string& line : kOpening)
        page.push_back(browser_->Command(line));
    EXPECT_EQ(Reply("pref get googleid")["value"], "PAGE-PLAYER");
    EXPECT_EQ(Reply("get MainMenu.versionapp.@text")["value"], KNIFECASE_VERSION);

    EXPECT_EQ(page.back(), R"({"ok":true,"value":"45.7%"})");
    const auto listed =
        std::find(kOpening.begin(), kOpening.end(), "list SaveWeapon.invitems") - kOpening.begin();
    const Json kept = Json::parse(page[listed], nullptr, false);
    ASSERT_TRUE(kept.is_object() && kept["value"].size() == 1) << page[listed];
    const std::string knife = kept["value"][0]["SpriteName"];
    // Only the page's own device may read its record back: the backend's acknowledgement of the upload
    // that carried the knife stands for it.
    bool stored = false;
    const Json events = Reply("log")["events"];
    for (const Json& event : events)
        if (event["kind"] == "http" && event["path"] == "/db/getdata7.php" && event["status"] == 200)
            stored = event["fields"]["SaveFile"].get<std::string>().find("\"SpriteName\":\"" + knife +
                                                                         "\"") != std::string::npos;
    EXPECT_TRUE(stored) << "no stored upload carried " << knife;

    // The native console signs in by its own tap; from there every reply is the same.
    std::vector<std::string> lines = {"tap MainMenu/autpan/podklbut2"};
    lines.insert(lines.end(), kOpening.begin(), kOpening.end());
    std::vector<std::string> native = Native(lines, "--seed 7 --device-id native-player");
    ASSERT_EQ(native.size(), lines.size());
    native.erase(native.begin());
    EXPECT_EQ(page, native);
}

// A portrait phone shows the 16:9 game in a band across the middle with black bars above and below; the
// bar above holds the hint to turn the phone, in the player's language.
TEST_F(PageTest, TheGameIsDrawnInItsBandBetweenBlackBars) {
    SignInByTap("?automate=1&device-id=drawn-player");
    Reply("wait 3");
    const std::string png = browser_->Screenshot();
    WriteFile(dir_.File("page.png"), png);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels) << "the screenshot is no PNG";
    EXPECT_EQ(width, static_cast<int>(kPhone.width * kPhone.pixelRatio));
    const int band = width * 9 / 16;
    const int top = (height - band) / 2;
    std::set<int> barColours, gameColours;
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
            const int colour = p[0] << 16 | p[1] << 8 | p[2];
            // The upper bar's top quarter is the hint's.
            if ((y < top - 2 && y > top / 4) || y > top + band + 2) barColours.insert(colour);
            if (y > top + 2 && y < top + band - 2) gameColours.insert(colour);
        }
    }
    stbi_image_free(pixels);
    EXPECT_EQ(barColours, std::set<int>{0}) << "see " << dir_.File("page.png");
    EXPECT_GT(gameColours.size(), 100u) << "see " << dir_.File("page.png");
    const Json hint = browser_->Script(
        "const turn = document.getElementById('turn');"
        "done([turn.textContent, getComputedStyle(turn).display, turn.getBoundingClientRect().bottom]);");
    EXPECT_EQ(hint[0], "Turn your phone sideways to play");
    EXPECT_EQ(hint[1], "block");
    EXPECT_LT(hint[2].get<double>(), (top / 4) / kPhone.pixelRatio) << "the hint covers the game";
}

// A tap on a text field gives the page's text box the focus, which is what brings up a phone's
// keyboard; what is typed there reaches the field.
TEST_F(PageTest, ATextFieldTakesThePhonesKeyboard) {
    SignInByTap("?automate=1&device-id=typing-player");
    Reply("wait 3");
    Reply("tap MainMenu/dailypan/CloseDaily");
    Reply("call MainMenu.invent");
    Reply("wait 0.1");
    const std::string field = "MainMenu/Screen/inventorypan/Filters1/Search1";
    const auto at = browser_->Centre(field);
    ASSERT_TRUE(at);
    ASSERT_EQ(browser_->Tap(at->first, at->second), "");
    EXPECT_EQ(browser_->Script("done(document.activeElement.id);"), "keyboard");
    EXPECT_EQ(browser_->Script("done(document.activeElement.inputMode);"), "text");

    ASSERT_EQ(browser_->TypeIntoFocus("Кар bit"), "");
    Reply("wait 0.1");
    EXPECT_EQ(Reply("dump " + field)["value"]["text"], "Кар bit");

    // A tap elsewhere ends the editing and the keyboard goes.
    ASSERT_EQ(browser_->Tap(10, 10), "");
    EXPECT_NE(browser_->Script("done(document.activeElement.id);"), "keyboard");

    // A bet is a number: the phone shows its digits, and the text box lies over the field.
    Reply("call MainMenu.tradeshow");
    Reply("wait 0.1");
    const std::string bet = "MainMenu/Screen/tradepan/BetColumn/betinput";
    const auto betAt = browser_->Centre(bet);
    ASSERT_TRUE(betAt);
    ASSERT_EQ(browser_->Tap(betAt->first, betAt->second), "");
    const Json box = browser_->Script("const box = document.activeElement.getBoundingClientRect();"
                                      "done([document.activeElement.inputMode, box.x + box.width / 2,"
                                      " box.y + box.height / 2]);");
    EXPECT_EQ(box[0], "numeric");
    EXPECT_NEAR(box[1].get<double>(), betAt->first, 2);
    EXPECT_NEAR(box[2].get<double>(), betAt->second, 2);
}

// On a phone's small pixels a drag starts after the window's distance in CSS pixels: then the cards
// follow the finger, and a finger that wanders a little on a card still taps it.
TEST_F(PageTest, AFingerDragsTheContractsCandidatesAndAWanderingTapStillTaps) {
    SignInByTap("?automate=1&device-id=scrolling-player");
    Reply("wait 3");
    Reply("tap MainMenu/dailypan/CloseDaily");
    // Forty knives of one grade: rows of candidates enough to scroll.
    Json knives = Json::array();
    for (int i = 0; i < 40; ++i)
        knives.push_back({{"knifeID", i},
                          {"SpriteName", "heron_flamingo_fade"},
                          {"knifePrice", 355},
                          {"bought", false},
                          {"stattrack", false},
                          {"type", "pink"},
                          {"weapName", "Heron"}});
    Reply("pref set SaveData text " + Json{{"shopList", knives}}.dump());
    Reply("call SaveWeapon.Destroychild");
    Reply("call MainMenu.invent");
    Reply("call MainMenu.Contract");
    Reply("call ContractManager.viewAllAgain");
    Reply("wait 0.1");
    const auto at = browser_->Centre("MainMenu/Screen/contrpan/weapcontent/Scroll View");
    ASSERT_TRUE(at);
    const double before = Reply("get ContractManager.weaplist.@position")["value"][1];
    ASSERT_EQ(browser_->Drag(at->first, at->second, at->first, at->second - 60, 3), "");
    Reply("wait 0.1");
    const double moved = Reply("get ContractManager.weaplist.@position")["value"][1].get<double>() - before;
    const double finger = 60.0 * 1280 / kPhone.width;
    EXPECT_NEAR(moved, finger, finger * 0.1);

    // The tapped candidate moves into the contract.
    ASSERT_EQ(browser_->Drag(at->first, at->second, at->first + 4, at->second + 3, 2), "");
    Reply("wait 0.1");
    EXPECT_EQ(Reply("get ContractManager.contractlist.@children")["value"], 1)
        << "the card under the finger did not take the tap";
}

// The phone's back gesture closes the panel on top and stays in the game.
TEST_F(PageTest, TheBackGestureClosesThePanelOnTop) {
    SignInByTap("?automate=1&device-id=back-player");
    Reply("wait 3");
    ASSERT_EQ(Reply("get MainMenu.dailypan.@active")["value"], true);
    const Json where =
        browser_->Script("const before = location.href; history.back();"
                         "setTimeout(() => done([before, location.href, history.length]), 300);");
    Reply("wait 0.1");
    EXPECT_EQ(Reply("get MainMenu.dailypan.@active")["value"], false);
    EXPECT_EQ(where[0], where[1]);
    EXPECT_EQ(Reply("get RankManager.autpan.@active")["value"], false) << "still signed in, on the same page";
}

// A query parameter the game cannot take stops it with the reason on the page, and the console's
// promise fails instead of waiting for ever.
TEST_F(PageTest, ABadQueryParameterSaysWhyTheGameDidNotStart) {
    EXPECT_NE(browser_->Open(url_ + "/?automate=1&clock=yesterday").find("clock wants"), std::string::npos);
    EXPECT_NE(
        browser_->Script("done(document.getElementById('status').textContent);").dump().find("clock wants"),
        std::string::npos);
}

// Outside the console's clock the device's identifier and its quick open switch stay in the browser:
// the same account again, and the switch as the player left it.
TEST_F(PageTest, AReturningPlayerKeepsTheAccountAndTheSwitch) {
    std::string first;
    for (int visit = 0; visit < 2; ++visit) {
        SignInByTap("");
        Reply("wait 3");
        const Json id = Reply("pref get googleid")["value"];
        ASSERT_TRUE(id.is_string() && !id.get<std::string>().empty()) << id.dump();
        if (visit == 0) first = id;
        EXPECT_EQ(id, first);
        EXPECT_EQ(Reply("pref get QuickOpen")["value"], visit) << "visit " << visit;
        if (visit == 0) Reply("call QuickOpenSwitch.Switch");
    }
    EXPECT_NE(first, "KNIFECASE-DEVICE-0001");
}

// A knife won just before the page goes away, at the drop panel or in the middle of the roll: the page
// comes back on its drop panel with Keep and Sell, the case paid once; kept, the knife comes back from
// the backend on the next visit and the record holds no knife waiting.
TEST_F(PageTest, AKnifeWonBeforeAReloadIsOfferedAgainWithKeepAndSell) {
    const struct {
        const char* name;
        const char* beforeTheReload;
    } endings[] = {{"at the drop panel", "until CaseScript.dropPan.@active == true 30"},
                   {"mid-roll", "wait 1"}};
    // The browser's own device, which an automated page would not keep across the reload.
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        SignInByTap("");
        for (const char* line :
             {"wait 3", "pref set Coins int 1000", "call MainMenu.caseandshop", "call casechoose.opencase 3",
              "call casechoose.podtv 3", "call casechoose.Ok"})
            Reply(line);
        const Json paid = Reply("pref get Coins")["value"];
        Reply(ending.beforeTheReload);
        const Json knife = Reply("get CaseScript.pending.SpriteName")["value"];
        ASSERT_TRUE(knife.is_string() && !knife.get<std::string>().empty()) << knife.dump();

        // At once: the last save is still on its way as the page goes.
        SignInByTap("");
        Reply("wait 3");
        EXPECT_EQ(Reply("get CaseScript.dropPan.@visible")["value"], true);
        EXPECT_EQ(Reply("get CaseScript.finalDrop.@sprite")["value"], knife);
        EXPECT_EQ(Reply("get CaseScript.savebttn.@visible")["value"], true);
        EXPECT_EQ(Reply("get CaseScript.sellbttn.@visible")["value"], true);
        EXPECT_EQ(Reply("pref get Coins")["value"], paid);
        Reply("call CaseScript.SaveKnife");
        Reply("wait 2");
        // The next visit gets the kept knife back from the backend, and no drop panel.
        SignInByTap("");
        Reply("wait 3");
        const std::string kept = Reply("list SaveWeapon.invitems")["value"].dump();
        EXPECT_NE(kept.find("\"SpriteName\":\"" + knife.get<std::string>() + "\""), std::string::npos)
            << kept;
        const std::string record = Reply("pref get SaveData")["value"].get<std::string>();
        EXPECT_EQ(record.find("\"pending\""), std::string::npos) << record;
    }
}

// The hashed files come compressed and kept for a year, the page itself compressed and asked again each
// time: the server sends the .br or .gz file the build wrote beside each.
TEST_F(PageTest, TheFilesComeCompressedAndTheHashedOnesAreKept) {
    ASSERT_EQ(browser_->Open(url_ + "/?automate=1"), "");
    const Json seen = browser_->Script(R"(
        const files = JSON.parse(document.querySelector('meta[name="knifecase-files"]').content);
        const look = url => fetch(url, {cache: "no-store"}).then(reply => reply.arrayBuffer().then(body => ({
            encoding: reply.headers.get("Content-Encoding"), caching: reply.headers.get("Cache-Control"),
            vary: reply.headers.get("Vary"), encoded: Number(reply.headers.get("Content-Length")),
            decoded: body.byteLength})));
        Promise.all([look(files.wasm), look(files.data), look(files.js), look("./")]).then(done);)");
    ASSERT_TRUE(seen.is_array() && seen.size() == 4) << seen.dump();
    for (const Json& file : seen) {
        EXPECT_TRUE(file["encoding"] == "br" || file["encoding"] == "gzip") << file.dump();
        EXPECT_EQ(file["vary"], "Accept-Encoding") << file.dump();
        EXPECT_LT(file["encoded"].get<double>(), file["decoded"].get<double>() * 0.8) << file.dump();
    }
    for (int hashed = 0; hashed < 3; ++hashed)
        EXPECT_EQ(seen[hashed]["caching"], "public, max-age=31536000, immutable") << seen[hashed].dump();
    EXPECT_EQ(seen[3]["caching"], "no-cache");
}

// Distinct colours of a screenshot inside a box given in CSS pixels.
std::size_t ColoursIn(const std::string& png, const Json& box, double pixelRatio) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &width, &height, &channels, 3);
    if (!pixels || !box.is_object()) return 0;
    const auto at = [&](const char* key) { return static_cast<int>(box[key].get<double>() * pixelRatio); };
    std::set<int> colours;
    for (int y = std::max(0, at("y")); y < std::min(height, at("y") + at("height")); ++y)
        for (int x = std::max(0, at("x")); x < std::min(width, at("x") + at("width")); ++x) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    stbi_image_free(pixels);
    return colours.size();
}

// The first screen comes without the knife pictures, which follow on a slow network while the game
// already runs; once they are in, the pictures left out are drawn.
TEST_F(PageTest, TheKnifePicturesFollowTheStartAndAreDrawnOnceIn) {
    ASSERT_EQ(browser_->Throttle(20, 2e6, 2e6, 1), "");
    SignInByTap("?automate=1&device-id=later-player");
    for (const char* line : {"wait 3", "tap MainMenu/dailypan/CloseDaily", "call MainMenu.caseandshop",
                             "call casechoose.opencase 3", "wait 0.5"})
        Reply(line);
    const Json sizes =
        browser_->Script("const name = '/assets/Sprites/' + Module.FS.readdir('/assets/Sprites')[2];"
                         "done(Module.FS.stat(name).size);");
    ASSERT_LE(sizes.get<int>(), 33) << "a knife picture came with the first screen";
    const Json list =
        browser_->Script("knifecase.locate('MainMenu/Screen/opencasepan/caseop/casecontent').then(done);");
    const std::size_t waiting = ColoursIn(browser_->Screenshot(), list, kPhone.pixelRatio);

    const Json arrived = browser_->Script(R"(
        const name = '/assets/Sprites/' + Module.FS.readdir('/assets/Sprites')[2];
        const look = () => Module.FS.stat(name).size > 33 ? done(true) : setTimeout(look, 100);
        look();)");
    ASSERT_EQ(arrived, true);
    Reply("wait 0.5");
    const std::size_t drawn = ColoursIn(browser_->Screenshot(), list, kPhone.pixelRatio);
    EXPECT_GT(drawn, waiting * 2 + 100) << "the knife pictures are not drawn: " << waiting << " -> " << drawn;
}

// Once the service worker keeps the build, the page starts without the server: the sign-in screen
// shows, though nothing of the game could come from the network.
TEST_F(PageTest, ASecondStartWithoutTheServerReachesTheSignInScreen) {
    ASSERT_EQ(browser_->Open(url_ + "/?automate=1&device-id=offline-player"), "");
    EXPECT_EQ(browser_->Script("navigator.serviceWorker.ready.then(() => done(true));"), true);
    server_.reset();
    ASSERT_EQ(browser_->Open(url_ + "/?automate=1&device-id=offline-player"), "");
    EXPECT_EQ(browser_->Script("done(!!navigator.serviceWorker.controller);"), true);
    EXPECT_TRUE(browser_->Centre("MainMenu/autpan/podklbut2")) << "the sign-in button is not on the page";
}

// A link cannot pick the visitor's account: the console's flags count only with automate, and an
// automated page leaves the browser's storage as it found it.
// A move code from the native console's device moves its account into the page, and one from the page
// moves it out again: the same server, the same progress, the code good once.
TEST_F(PageTest, AMoveCodeCarriesTheAccountFromTheConsoleToThePageAndBack) {
    const std::vector<std::string> issued =
        Native({"call RankManager.Aut 3", "wait 1", "pref set Coins int 4321", "call SaveLoad.Saving",
                "wait 1", "call Backup.MoveCode", "wait 1", "get Backup.code.@text"},
               "--device-id window-player --data-dir " + dir_.File("window"));
    ASSERT_EQ(issued.size(), 8u);
    const std::string code = Json::parse(issued[7])["value"];
    ASSERT_EQ(code.size(), 9u) << issued[7];

    SignInByTap("?automate=1&device-id=page-player");
    Reply("wait 3");
    Reply("call Backup.Redeem " + Json(code).dump());
    Reply("wait 1");
    EXPECT_EQ(Reply("get Backup.status.@text")["value"], "The account has moved to this device.");
    EXPECT_EQ(Reply("pref get googleid")["value"], "WINDOW-PLAYER");
    EXPECT_EQ(Reply("pref get Coins")["value"], 4321);
    Reply("call Backup.MoveCode");
    Reply("wait 1");
    const std::string back = Reply("get Backup.code.@text")["value"];
    ASSERT_EQ(back.size(), 9u);

    const std::vector<std::string> taken =
        Native({"call RankManager.Aut 3", "wait 1", "call Backup.Redeem " + Json(code).dump(), "wait 1",
                "get Backup.status.@text", "call Backup.Redeem " + Json(back).dump(), "wait 1",
                "get Backup.status.@text", "pref get googleid", "pref get Coins"},
               "--device-id second-window --data-dir " + dir_.File("second"));
    ASSERT_EQ(taken.size(), 10u);
    EXPECT_EQ(Json::parse(taken[4])["value"], "This code is wrong or was used already.");
    EXPECT_EQ(Json::parse(taken[7])["value"], "The account has moved to this device.");
    EXPECT_EQ(Json::parse(taken[8])["value"], "WINDOW-PLAYER");
    EXPECT_EQ(Json::parse(taken[9])["value"], 4321);
}

TEST_F(PageTest, TheAddressPicksNoAccountAndTheConsoleKeepsNothing) {
    SignInByTap("?device-id=victim&clock=2020-01-01%2000:00:00");
    Reply("wait 3");
    const Json id = Reply("pref get googleid")["value"];
    ASSERT_TRUE(id.is_string()) << id.dump();
    EXPECT_NE(id, "VICTIM");
    EXPECT_EQ(id.get<std::string>().size(), 32u) << "the browser's own identifier";
    const Json kept = browser_->Script("done(JSON.stringify(window.localStorage));");

    SignInByTap("?automate=1&device-id=robot");
    Reply("wait 3");
    EXPECT_EQ(Reply("pref get googleid")["value"], "ROBOT");
    Reply("call QuickOpenSwitch.Switch");
    EXPECT_EQ(browser_->Script("done(JSON.stringify(window.localStorage));"), kept);
}

// The inventory's choice by finger on a phone: taps choose cards, a drag across them scrolls and
// chooses none, and the confirmation's button, tapped, sells what it named.
TEST_F(PageTest, FingersChooseCardsAndTapTheSaleThrough) {
    SignInByTap("?automate=1&device-id=choosing-player");
    Reply("wait 3");
    Reply("tap MainMenu/dailypan/CloseDaily");
    Json knives = Json::array();
    for (int i = 0; i < 20; ++i)
        knives.push_back({{"SpriteName", "heron_flamingo_fade"},
                          {"knifePrice", 100},
                          {"type", "pink"},
                          {"weapName", "Heron"}});
    Reply("pref set SaveData text " + Json{{"shopList", knives}}.dump());
    Reply("call SaveWeapon.Destroychild");
    Reply("call MainMenu.invent");
    Reply("wait 0.1");
    const auto tap = [&](const std::string& path) {
        const auto at = browser_->Centre(path);
        ASSERT_TRUE(at) << path;
        ASSERT_EQ(browser_->Tap(at->first, at->second), "");
        Reply("wait 0.1");
    };
    const std::string tools = "MainMenu/Screen/inventorypan/Tools1/";
    tap(tools + "selectbttn");
    // The first card's place, and the grid's step from card to card, in CSS pixels.
    const auto first = browser_->Centre("MainMenu/Screen/inventorypan/Scroll View/Content2/HolderItem");
    ASSERT_TRUE(first);
    const double step = (170 + 12) * kPhone.width / 1280.0;
    ASSERT_EQ(browser_->Tap(first->first, first->second), "");
    ASSERT_EQ(browser_->Tap(static_cast<int>(first->first + step), first->second), "");
    Reply("wait 0.1");
    EXPECT_EQ(Reply("get InventoryTools.chosen")["value"], 2);

    const int below = static_cast<int>(first->second + step);
    ASSERT_EQ(browser_->Drag(first->first, below, first->first, below - 60, 3), "");
    Reply("wait 0.1");
    EXPECT_EQ(Reply("get InventoryTools.chosen")["value"], 2) << "the drag chose a card";

    const int coins = Reply("pref get Coins")["value"].get<int>();
    tap(tools + "sellchosen");
    tap("MainMenu/Screen/inventorypan/sellconfirm/dialog/confirmyes");
    EXPECT_EQ(Reply("pref get Coins")["value"], coins + 2 * 50);
    EXPECT_EQ(Reply("get SaveWeapon.invitems.@count")["value"], 18);
}

// The page's texts have the native window's colours, in the scene and on the screen: in each label's
// box the ink is the colour the native console reads for it.
TEST_F(PageTest, TextsHaveTheWindowsColours) {
    const Json knife = {
        {"SpriteName", "heron_flamingo_fade"}, {"knifePrice", 100}, {"type", "pink"}, {"weapName", "Heron"}};
    const std::vector<std::string> opening = {"wait 3",
                                              "tap MainMenu/dailypan/CloseDaily",
                                              "pref set SaveData text " + Json{{"shopList", {knife}}}.dump(),
                                              "call SaveWeapon.Destroychild",
                                              "call MainMenu.invent",
                                              "wait 1"};
    SignInByTap("?automate=1&device-id=colour-player");
    for (const std::string& line : opening)
        Reply(line);
    const Json tree = Reply("dump MainMenu")["value"];
    const std::string png = browser_->Screenshot();
    WriteFile(dir_.File("page.png"), png);

    const std::string panel = "MainMenu/Screen/inventorypan/";
    const std::string card = panel + "Scroll View/Content2/HolderItem/";
    // Labels in the text colour, a menu's caption, a button's, the dim and the accent colours.
    const std::vector<std::string> labels = {panel + "Filters1/showonly1",
                                             panel + "Tools1/sortby",
                                             panel + "Tools1/SortMenu/sortlabel",
                                             panel + "Tools1/totaltxt",
                                             panel + "Tools1/selectbttn/selectbttnText",
                                             card + "weapNametxt",
                                             card + "pricecaption",
                                             card + "itemPrice"};
    std::vector<std::string> lines = {"tap MainMenu/autpan/podklbut2"};
    lines.insert(lines.end(), opening.begin(), opening.end());
    for (const std::string& label : labels)
        lines.push_back("get " + ConsolePath(tree, label) + ".@color");
    const std::vector<std::string> native = Native(lines, "--device-id colour-native");
    ASSERT_EQ(native.size(), lines.size());

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels) << "the screenshot is no PNG";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        const std::string& asked = lines[lines.size() - labels.size() + i];
        const Json colour = Json::parse(native[native.size() - labels.size() + i], nullptr, false)["value"];
        ASSERT_TRUE(colour.is_array() && colour.size() == 4) << asked << " -> " << colour.dump();
        EXPECT_EQ(Reply(asked)["value"], colour) << "the page's scene";
        const Json box = browser_->Script("knifecase.locate(arguments[0]).then(done);", {labels[i]});
        ASSERT_TRUE(box.is_object() && box.contains("x")) << box.dump();
        const BoxColours seen = ColoursIn(pixels, width, height, box, kPhone.pixelRatio);
        const std::array<double, 3> wanted{colour[0].get<double>() * 255, colour[1].get<double>() * 255,
                                           colour[2].get<double>() * 255};
        EXPECT_TRUE(InkIs(seen, wanted))
            << "ink " << Json(seen.ink).dump() << " on " << Json(seen.background).dump() << " for "
            << colour.dump() << "; see " << dir_.File("page.png");
    }
    stbi_image_free(pixels);
}

} // namespace
} // namespace web_test
