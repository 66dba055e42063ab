// The mouse and keyboard in the window: what a click reaches, drags and wheel, typing, dropdowns, dialogs.
#include "platform/engine.h"
#include "tests/desktop/support.h"

using namespace desktop_test;
using content::Place;
using platform::Color;
using platform::Vec2;

namespace {

// Each test lays out its widgets, calls Open() to show them, then sends SDL events and reads what
// the recorder noted. Scene coordinates have y pointing up, and the centre of the 1280 by 720
// scene is (640, 360).
class InputTest : public WindowTest {};

} // namespace

TEST_F(InputTest, ClickReachesTheTopmostButtonUnlessSomethingCoversIt) {
    ButtonAt("Lower", Place::At({-300, 0}, {200, 100}), kBlue);
    ButtonAt("Upper", Place::At({-300, 0}, {200, 100}), kGrey); // a later sibling lies on top
    ButtonAt("Covered", Place::At({0, 0}, {200, 100}), kBlue);
    // Fully transparent, yet it still takes clicks. It spans 490 to 790 across, so it shuts off
    // "Covered" and leaves the buttons 300 units to either side free.
    platform::Image& blocker =
        *Panel("Blocker", Place::At({0, 0}, {300, 300}), {0, 0, 0, 0}).GetComponent<platform::Image>();
    platform::Button& labelled = ButtonAt("Labelled", Place::At({300, 0}, {200, 100}), kBlue);
    build.Label(labelled.gameObject(), "Press"); // its label does not take the click away
    Open();

    Click(kCentre + Vec2{-300, 0});
    Click(kCentre); // under an invisible picture that takes clicks
    Click(kCentre + Vec2{300, 0});
    // The whole list is compared, so the click at the centre must have left no entry at all, and
    // "Lower" must not have been called along with "Upper".
    EXPECT_EQ(recorder->calls, (Calls{"Upper", "Labelled"}));

    // The blocker stays in place and only stops being a target, so the same click now falls
    // through to the button beneath.
    blocker.raycastTarget = false;
    Frame();
    Click(kCentre);
    EXPECT_EQ(recorder->calls.back(), "Covered");
}

TEST_F(InputTest, ReleasingOffTheButtonCancelsTheClickAndHoldingShowsThePressedLook) {
    platform::Button& button = ButtonAt("Button", Place::At({0, 0}, {200, 100}), kBlue);
    ButtonAt("Greyed", Place::At({0, -200}, {200, 100}), kBlue).interactable = false;
    Open();
    const SDL_Point middle = ToWindow(kCentre);
    // Taken before any press, this pixel is the reference for both the held look and the greyed
    // look. Both buttons are kBlue, so a darker reading comes from the state and not from the
    // colour.
    const Rgb idle = Grab().At(middle.x, middle.y);

    Press(kCentre);
    const Rgb held = Grab().At(middle.x, middle.y);
    EXPECT_LT(held.g, idle.g - 20) << "a held button looks pressed";
    // The button reaches 50 units above its centre, so letting go 200 units up is well outside it.
    // The press alone must not count as a click.
    MoveTo(kCentre, kCentre + Vec2{0, 200}, true);
    Release(kCentre + Vec2{0, 200});
    EXPECT_TRUE(recorder->calls.empty());

    Click(kCentre);
    EXPECT_EQ(recorder->calls, (Calls{"Button"}));
    Click(kCentre + Vec2{0, -200});
    EXPECT_EQ(recorder->calls, (Calls{"Button"})) << "a button that is not interactable does nothing";
    const SDL_Point greyed = ToWindow(kCentre + Vec2{0, -200});
    EXPECT_LT(Grab().At(greyed.x, greyed.y).g, idle.g - 20) << "and looks greyed";
    (void)button;
}

TEST_F(InputTest, ScaledToNothingTakesNoClicks) {
    platform::GameObject& panel = build.Object("Panel", nullptr, Place::Fill());
    ButtonAt("Inside", Place::At({0, 0}, {200, 100}), kBlue, &panel);
    // The scale sits on the parent: the child keeps its own 200 by 100 rectangle but collapses
    // with the panel. Setting the scale back to 1 below shows that the button was wired all along.
    panel.localScale = {0, 0, 1};
    Open();
    Click(kCentre);
    EXPECT_TRUE(recorder->calls.empty());
    panel.localScale = {1, 1, 1};
    Frame();
    Click(kCentre);
    EXPECT_EQ(recorder->calls, (Calls{"Inside"}));
}

TEST_F(InputTest, DragAndWheelScrollTheViewAndADragIsNoClick) {
    platform::GameObject& view = Panel("View", Place::At({0, 0}, {400, 300}), kGrey);
    auto* scroll = view.AddComponent<platform::ScrollRect>();
    // The content is 1000 units tall in a view of 300, which leaves 700 units to scroll. Being
    // anchored to the top edge, its anchoredPosition.y starts at 0 and grows as the list moves up.
    platform::GameObject& content =
        build.Object("Content", &view, Place::Anchored({0.5f, 1}, {0, 0}, {400, 1000}));
    scroll->content = &content;
    ButtonAt("Item", Place::Anchored({0.5f, 1}, {0, -20}, {380, 100}), kBlue, &content);
    ButtonAt("Below", Place::At({0, -300}, {200, 60}), kBlue); // outside the view
    Open();
    // The centre of the item: the view's top edge is 150 above the centre, less the gap of 20,
    // less half of the item's height of 100, which gives 80 above the centre.
    const Vec2 item = kCentre + Vec2{0, 150 - 20 - 50};

    Press(item);
    MoveTo(item, item + Vec2{0, 120}, true); // drag upwards: the list moves up
    Release(item + Vec2{0, 120});
    // The content follows the pointer one to one, so the item's centre goes from 80 to 200 above
    // the middle and is still under the pointer at the release. Even so, no click may be recorded.
    EXPECT_NEAR(content.rect.anchoredPosition.y, 120, 1);
    EXPECT_TRUE(recorder->calls.empty());

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative y turns the wheel towards the user, which moves the list further up. Two notches
    // add two steps to the 120 units already dragged.
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2;
    const SDL_Point at = ToWindow(kCentre);
    // The event carries the pointer's place in window pixels, here over the middle of the view.
    wheel.wheel.mouseX = at.x;
    wheel.wheel.mouseY = at.y;
    Push(wheel);
    EXPECT_NEAR(content.rect.anchoredPosition.y, 120 + 2 * desktop::PointerInput::kWheelStep, 1);

    // The item now sits above the view; where it would be, the click reaches what is beneath.
    Click(item + Vec2{0, 120 + 80 + 200});
    EXPECT_TRUE(recorder->calls.empty());
    Click(kCentre + Vec2{0, -300});
    EXPECT_EQ(recorder->calls, (Calls{"Below"}));
}

TEST_F(InputTest, TypingEditsTheFocusedFieldAtItsCaret) {
    platform::GameObject& object = Panel("Name", Place::At({0, 0}, {400, 60}), {1, 1, 1, 1});
    platform::InputField& field = build.Input(object, "Your name");
    field.characterLimit = 5;
    build.Wire(field.onValueChanged, *recorder, "Changed", {}, 1);
    build.Wire(field.onEndEdit, *recorder, "Ended", {}, 1);
    ButtonAt("Elsewhere", Place::At({0, -200}, {200, 60}), kBlue);
    Open();
    // The panel is white, so whatever differs from white inside its rectangle is text.
    const Ink placeholder = InkOf(Grab(), WindowRect(object), {255, 255, 255});
    EXPECT_GT(placeholder.Count(), 50) << "the placeholder shows while the field is empty";

    Click(kCentre);
    ASSERT_EQ(window->input().Focused(), &field);
    Type("ab");
    // The field holds "ab" and has room for three more, so "cde" goes in and "fg" is dropped, with
    // a single change reported. Backspace leaves "abcd", two steps left put the caret between b
    // and c, and X makes "abXcd".
    Type("cdefg"); // only as much as the limit lets in
    Key(SDLK_BACKSPACE);
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    Type("X");
    Key(SDLK_RETURN);
    EXPECT_EQ(field.text, "abXcd");
    EXPECT_EQ(window->input().Focused(), nullptr);
    // Moving the caret reports no change, and Return ends the edit once with the final text.
    EXPECT_EQ(recorder->calls,
              (Calls{"changed:ab", "changed:abcde", "changed:abcd", "changed:abXcd", "ended:abXcd"}));

    // A character of several bytes goes at once; a click elsewhere ends the edit and still clicks.
    recorder->calls.clear();
    // Zero means no limit. The text already has five characters, so the old limit of 5 would keep
    // out the letter typed next.
    field.characterLimit = 0;
    Click(kCentre);
    // This letter takes two bytes in UTF-8. Removing only one of them would leave a broken string
    // behind.
    Type("ё");
    Key(SDLK_BACKSPACE);
    Type("ж");
    Click(kCentre + Vec2{0, -200});
    EXPECT_EQ(field.text, "abXcdж");
    // The edit ends before the other button is called, so a handler on that button would already
    // find the finished text.
    EXPECT_EQ(recorder->calls,
              (Calls{"changed:abXcdё", "changed:abXcd", "changed:abXcdж", "ended:abXcdж", "Elsewhere"}));
    const Ink typed = InkOf(Grab(), WindowRect(object), {255, 255, 255});
    EXPECT_GT(typed.Count(), 50);
}

// Ctrl+A and Shift with Home, End or the arrows select; what is typed then replaces the selection,
// and Backspace removes it.
TEST_F(InputTest, ASelectionIsReplacedByWhatIsTypedOrRemoved) {
    platform::GameObject& object = Panel("Code", Place::At({0, 0}, {400, 60}), {1, 1, 1, 1});
    platform::InputField& field = build.Input(object, "");
    Open();
    field.text = "WRONGCODE";
    Click(kCentre);
    // Builds the key event by hand because the modifier has to travel in keysym.mod; no real Ctrl
    // or Shift key is held down.
    const auto keyWith = [&](SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        Push(event);
    };
    keyWith(SDLK_a, KMOD_LCTRL);
    Type("GIFT");
    EXPECT_EQ(field.text, "GIFT");
    // After typing, the caret stands at the end, so Shift+Home selects back over the whole of
    // "GIFT".
    keyWith(SDLK_HOME, KMOD_LSHIFT);
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(field.text, "");
    Type("abcd");
    // The caret moves between c and d, then two steps with Shift select "bc". X takes their place,
    // giving "aXd" with the caret right after the X.
    Key(SDLK_LEFT);
    keyWith(SDLK_LEFT, KMOD_LSHIFT);
    keyWith(SDLK_LEFT, KMOD_LSHIFT);
    Type("X");
    EXPECT_EQ(field.text, "aXd");
    // This selects the "d". Had the plain arrow kept the selection, "!" would replace it and leave
    // "aX!".
    keyWith(SDLK_END, KMOD_LSHIFT);
    Key(SDLK_RIGHT); // an arrow without Shift leaves the selection
    Type("!");
    EXPECT_EQ(field.text, "aXd!");
}

TEST_F(InputTest, DropdownListOpensOverWhatFollowsAndPicksTheClickedOption) {
    platform::GameObject& object = Panel("Colour", Place::At({0, 100}, {200, 40}), kGrey);
    auto* dropdown = object.AddComponent<platform::Dropdown>();
    dropdown->options = {"Red", "Green", "Blue"};
    dropdown->captionText = &build.Text(build.Object("Caption", &object), "Red", 20);
    ButtonAt("Beneath", Place::At({0, 0}, {300, 150}), kBlue); // drawn after the dropdown, under its list
    ButtonAt("Far", Place::At({-450, -250}, {200, 100}), kBlue);
    Open();

    Click(kCentre + Vec2{0, 100});
    ASSERT_TRUE(dropdown->IsOpen());
    Frame();
    // The list hangs from the dropdown's bottom edge, one dropdown height per option.
    Click({640, 360 + 100 - 20 - 40 * 2 - 20});
    // The click was at height 340. The dropdown's bottom edge is at 440, so the rows of 40 cover
    // 400 to 440, 360 to 400 and 320 to 360, and 340 is the middle of the third, "Blue", with
    // index 2. "Beneath" spans 285 to 435 and would have been called if the list let the click
    // through.
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_EQ(dropdown->captionText->text, "Blue");
    EXPECT_TRUE(recorder->calls.empty());

    Click(kCentre + Vec2{0, 100});
    ASSERT_TRUE(dropdown->IsOpen());
    Frame();
    Click(kCentre + Vec2{-450, -250}); // outside the list: it closes and nothing else happens
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_TRUE(recorder->calls.empty());
    // The same point again: this time the button answers, so the earlier click was taken by the
    // open list and did not simply miss.
    Click(kCentre + Vec2{-450, -250});
    EXPECT_EQ(recorder->calls, (Calls{"Far"}));
}

TEST_F(InputTest, ALongDropdownListStopsAtTheScreenEdgeAndScrollsToItsLastOption) {
    // The bottom edge is at 435 and eleven rows of 50 need 550, so a list at full length would run
    // 115 units below the window.
    platform::GameObject& object = Panel("Long", Place::At({0, 100}, {200, 50}), kGrey);
    auto* dropdown = object.AddComponent<platform::Dropdown>();
    for (int i = 0; i < 11; ++i)
        dropdown->options.push_back("Option " + std::to_string(i));
    Open();
    Click(kCentre + Vec2{0, 100});
    ASSERT_TRUE(dropdown->IsOpen());
    Frame();
    const platform::GameObject& list = *object.Find("Dropdown List");
    // Starts at the top of the scene and comes down to the lowest of the list's four corners.
    float bottom = 720;
    for (const Vec2& corner : list.WorldQuad())
        bottom = std::min(bottom, corner.y);
    EXPECT_GE(bottom, 0) << "the list ends inside the window";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = wheel.wheel.preciseY = -20; // far past the end: the list stops at its last option
    const SDL_Point at = ToWindow({640, 100});
    wheel.wheel.mouseX = at.x;
    wheel.wheel.mouseY = at.y;
    Push(wheel);
    Frame();
    // Half a row above the list's lower edge is the middle of its last visible row, which is
    // option 10 once the list is scrolled to its end.
    Click({640, bottom + 25}); // the list's bottom row
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->value, 10);
}

TEST_F(InputTest, AccountDialogAnswersOkOrCancelAndShieldsTheScene) {
    // Fills the whole scene, so a click that leaks past a dialog at any point would be recorded.
    ButtonAt("Beneath", Place::Fill(), kBlue);
    Open();
    std::vector<bool> answers;
    window->dialogs().AskAccount("Games platform", "Sign in as Player",
                                 [&](bool ok) { answers.push_back(ok); });
    // Asked while the first dialog is still unanswered. The dialogs take their turn in order:
    // Cancel below answers the first and OK the second, hence {false, true}.
    window->dialogs().AskAccount("Google", "Sign in as player@example.com",
                                 [&](bool ok) { answers.push_back(ok); });
    Frame();
    const SDL_Point panel = ToWindow({640, 460});
    EXPECT_GT(Grab().At(panel.x, panel.y).r, 230) << "the dialog's light panel shows";

    Click({100, 100}); // beside the dialog: nothing
    Click(desktop::Dialogs::CancelButton().Centre());
    Click(desktop::Dialogs::OkButton().Centre());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(window->dialogs().Active());
    Click({100, 100});
    EXPECT_EQ(recorder->calls, (Calls{"Beneath"}));
}

TEST_F(InputTest, TheWindowSignsNobodyInThroughTheSimulators) {
    // Set before the window opens. The account lined up below for the next sign-in must then make
    // no difference.
    engine.gamesPlatform.enabled = engine.social.enabled = engine.google.enabled = false;
    Open();
    engine.gamesPlatform.Configure();
    engine.gamesPlatform.Activate();
    engine.gamesPlatform.SetNextSignIn(platform::PlatformUser{"Player", "local-player"});
    std::vector<bool> platformAnswers;
    engine.gamesPlatform.Authenticate([&](bool ok) { platformAnswers.push_back(ok); });
    std::vector<platform::GoogleAccount::Status> googleAnswers;
    engine.google.SignIn(
        [&](const platform::GoogleAccount& account) { googleAnswers.push_back(account.status); });
    Frame();
    Frame();
    EXPECT_FALSE(window->dialogs().Active()) << "no made-up account is offered to the player";
    // Exactly one answer has to come, and it is a refusal: a caller waiting for the callback is
    // told no and not left hanging.
    EXPECT_EQ(platformAnswers, (std::vector<bool>{false}));
    EXPECT_FALSE(engine.gamesPlatform.Authenticated());
    EXPECT_EQ(googleAnswers,
              (std::vector<platform::GoogleAccount::Status>{platform::GoogleAccount::Status::Error}));
}

TEST_F(InputTest, RewardedVideoRunsItsCountdownOrIsClosedEarly) {
    Open();
    std::vector<bool> finished;
    window->dialogs().PlayVideo(1.0, [&](bool done) { finished.push_back(done); });
    // Frames of 0.5 and 0.6 add up to 1.1, so the countdown of 1.0 runs out during the second and
    // reports true once.
    Frame(0.5);
    EXPECT_TRUE(finished.empty());
    Frame(0.6);
    EXPECT_EQ(finished, (std::vector<bool>{true}));

    window->dialogs().PlayVideo(30, [&](bool done) { finished.push_back(done); });
    Frame();
    const SDL_Point screen = ToWindow({640, 100});
    EXPECT_LT(Grab().At(screen.x, screen.y).Distance({13, 13, 20}), 10) << "the video covers the screen";
    Click(desktop::Dialogs::CloseButton().Centre());
    // The list still holds the first video's result; closing the second long before its 30 are up
    // adds false.
    EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, F11TogglesFullScreen) {
    Open();
    const auto full = [&] {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so a result other
        // than zero means full screen of either kind.
        return (SDL_GetWindowFlags(window->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    };
    ASSERT_FALSE(full());
    Key(SDLK_F11);
    EXPECT_TRUE(full());
    Key(SDLK_F11);
    EXPECT_FALSE(full());
}

// The window keeps a readable size however small it is asked to become; full screen fills the screen.
TEST_F(InputTest, TheWindowHasAMinimumSizeAndFullScreenFillsTheScreen) {
    Open();
    SDL_SetWindowSize(window->window(), 300, 200);
    Frame();
    int width = 0, height = 0;
    SDL_GetWindowSize(window->window(), &width, &height);
    EXPECT_GE(width, desktop::DesktopWindow::kMinimumWidth);
    EXPECT_GE(height, desktop::DesktopWindow::kMinimumHeight);

    // A known window size to start from, so that matching the display's bounds later has to come
    // from the switch.
    SDL_SetWindowSize(window->window(), 900, 500);
    for (int i = 0; i < 20; ++i)
        Frame();
    Key(SDLK_F11);
    // A window manager may apply the change some time after the request, so frames run for at
    // least 200 ms before anything is measured.
    for (int i = 0; i < 20; ++i) {
        Frame();
        SDL_Delay(10);
    }
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    int outW = 0, outH = 0;
    // The window's size and the renderer's output are read separately, since SDL can report them
    // in different units on a scaled display. Both have to match the screen.
    SDL_GetRendererOutputSize(window->renderer(), &outW, &outH);
    SDL_GetWindowSize(window->window(), &width, &height);
    EXPECT_EQ(width, screen.w);
    EXPECT_EQ(outW, screen.w);
    EXPECT_EQ(outH, screen.h);
    Key(SDLK_F11); // the display is shared with the tests that follow
    for (int i = 0; i < 20; ++i) {
        Frame();
        SDL_Delay(10);
    }
}
