// The window carries the game's icon: what the X server holds for it is the generated 64-pixel picture.
#include "tests/desktop/support.h"
#include "tests/desktop/x11.h"

using namespace desktop_test;

namespace {
class WindowIconTest : public WindowTest {};
} // namespace

TEST_F(WindowIconTest, TheWindowShowsTheGeneratedIcon) {
    Open();
    const std::vector<unsigned long> icon = WindowIcon(window->window());
    ASSERT_EQ(icon.size(), 2 + 64u * 64u) << "a 64 x 64 icon on the window";
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    const Picture drawn = LoadPng(std::string(KNIFECASE_ASSETS_DIR) + "/Icons/64.png");
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{20, 40}, std::pair{45, 12}}) {
        const unsigned long argb = icon[2 + static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)];
        const Rgb shown{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
        EXPECT_LT(shown.Distance(drawn.At(x, y)), 8) << x << "," << y;
    }
}
