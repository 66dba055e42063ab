// The wheel: the colour bands at their edges, the artwork against the band table, the pointer's clicks.
#include <gtest/gtest.h>

#include "games/rouletscriptpointer.h"
#include "games/roulettebands.h"
#include "roulette_fixture.h"

namespace {

using games::RouletteColour;
constexpr RouletteColour O = RouletteColour::Orange, B = RouletteColour::Black, G = RouletteColour::Green;

// Each row is checked in two halves, the rounding to a whole angle and the colour of that angle,
// so a wrong angle cannot hide a wrong band.
TEST(ColourBandTest, AnglesRoundHalfToEvenAndFallInTheirBands) {
    struct Row {
        float rotation;
        int angle;
        RouletteColour colour;
    };
    // Exact halves go to the even neighbour: 28.5 gives 28 and stays orange, 193.5 gives 194 and
    // leaves green for orange. Turns outside one circle wrap: 749 less two turns is 29, -1 is 359,
    // and 359.5 rounds to 360, which is 0 again.
    const Row rows[] = {
        {0, 0, O},      {28, 28, O},      {28.5f, 28, O}, {28.51f, 29, B},  {29, 29, B},
        {55, 55, B},    {56, 56, O},      {83, 83, O},    {84, 84, B},      {110.5f, 110, B},
        {111, 111, O},  {138, 138, O},    {139, 139, B},  {166.5f, 166, B}, {167, 167, G},
        {193, 193, G},  {193.5f, 194, O}, {194, 194, O},  {221, 221, O},    {222, 222, B},
        {249, 249, B},  {250, 250, O},    {276, 276, O},  {277, 277, B},    {304, 304, B},
        {305, 305, O},  {331, 331, O},    {332, 332, B},  {359, 359, B},    {359.49f, 359, B},
        {359.5f, 0, O}, {360, 0, O},      {-0.4f, 0, O},  {-1, 359, B},     {749, 29, B},
        {-180, 180, G},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(games::WheelAngle(row.rotation), row.angle) << row.rotation;
        EXPECT_EQ(games::BandColour(row.angle), row.colour) << row.rotation;
    }
}

class WheelTest : public testing_support::RouletteFixture {
protected:
    // The pointer's trigger; its coloured arrow is a child standing over the rim.
    platform::GameObject& Pointer() { return *wheel().Pointerimg->gameObject().parent(); }
};

// At every whole angle exactly one tile lies under the pointer, in the colour of that angle's band.
TEST_F(WheelTest, TheTilesUnderThePointerFollowTheBandTable) {
    platform::GameObject& tiles = *wheel().roulette;
    // Tile k stands for band k, so a differing count ends the test before tags or colours are
    // compared.
    ASSERT_EQ(tiles.childCount(), games::colourBands.size());
    for (std::size_t k = 0; k < tiles.childCount(); ++k)
        EXPECT_EQ(tiles.GetChild(k)->tag, k % 2 == 0 ? "Right" : "Left") << k;
    // Indexed below by the enum's integer value, so the order here must be the order of
    // RouletteColour's enumerators.
    const platform::Color colours[] = {wheel().orange, wheel().black, wheel().green};
    for (int angle = 0; angle < 360; ++angle) {
        tiles.localRotation = static_cast<float>(angle);
        const platform::Vec3 at = Pointer().position();
        std::vector<const platform::GameObject*> under;
        for (const auto& tile : tiles.children())
            if (platform::QuadContains(tile->GetComponent<platform::BoxCollider2D>()->WorldQuad(),
                                       {at.x, at.y}))
                under.push_back(tile.get());
        // Stops the test when no tile or two tiles are hit, because under[0] is read next and
        // would not exist for an empty list.
        ASSERT_EQ(under.size(), 1u) << "angle " << angle;
        EXPECT_EQ(under[0]->GetComponent<platform::Image>()->color,
                  colours[static_cast<int>(games::BandColour(angle))])
            << "angle " << angle;
    }
}

TEST_F(WheelTest, ThePointerClicksOnceForEverySegmentThatPasses) {
    platform::GameObject& tiles = *wheel().roulette;
    // Steps of two degrees are far smaller than the narrowest band, 27 degrees (29 to 55), so no
    // tile can pass between two steps. The last step, 360, brings segment 0 back.
    for (int angle = 2; angle <= 360; angle += 2) {
        tiles.localRotation = static_cast<float>(angle);
        Value("wait 0.02");
    }
    // Segments 1 to 12 reach the pointer in turn, then segment 0 again; even ones are tagged "Right".
    std::vector<std::string> expected;
    // Segments 12 and 0 are both even, so the sequence ends with the same clip twice in a row.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0})
        expected.push_back(k % 2 == 0 ? "rouletteclick" : "rouletteclick2");
    EXPECT_EQ(Clips(), expected);
}

TEST_F(WheelTest, ATriggerPlaysTheClickOfItsTag) {
    struct Row {
        const char* tag;
        int sound;
        std::vector<std::string> clips;
    };
    // The tag must match exactly, case included, and a Sound preference of 0 silences even a
    // matching tag.
    const Row rows[] = {{"Right", 1, {"rouletteclick"}},
                        {"Left", 1, {"rouletteclick2"}},
                        {"Untagged", 1, {}},
                        {"right", 1, {}},
                        {"Right", 0, {}}};
    auto& pointer = *Pointer().GetComponent<rouletscriptpointer>();
    // A bare object with a collider is enough, since the trigger method is called directly and
    // only the tag changes from row to row.
    platform::GameObject& probe = scene().Create("probe");
    auto& collider = *probe.AddComponent<platform::BoxCollider2D>();
    for (const Row& row : rows) {
        probe.tag = row.tag;
        prefs().SetInt("Sound", row.sound);
        pointer.OnTriggerEnter2D(collider);
        // Each row expects its own clips alone, so Clips() has to hand back just what played since
        // the previous call.
        EXPECT_EQ(Clips(), row.clips) << row.tag << " sound " << row.sound;
    }
}

} // namespace
