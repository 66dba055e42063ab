// Keys and a gamepad in the window: a visible focus moved by Tab and the arrows among the controls a
// click could reach, Enter pressing it, Escape closing the panel on top.
#include "tests/desktop/support.h"

using namespace desktop_test;
using content::Place;
using platform::Color;
using platform::Vec2;

namespace {

// Tests moving a focus through a window's controls with keys and a gamepad. Each test builds a
// small screen, opens the window and sends input, then compares the name of the focused control
// and the calls the recorder collected. Everything has to be built before Open, while later
// changes such as hiding a panel need a Frame before the focus follows them. Moving the focus must
// leave the recorder empty; only pressing a control adds a call.
class FocusTest : public WindowTest {
protected:
    // Gives an empty string when nothing has the focus, so a test can compare names without
    // checking for null first.
    std::string FocusedName() {
        const platform::Component* focused = window->focus().Focused();
        return focused ? focused->gameObject().name : "";
    }
    // Sends a key press together with a modifier such as Shift. Only the press is sent, and the
    // zeroed event leaves the remaining fields at 0.
    void KeyWith(SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        Push(event);
    }
    // A gamepad as SDL sees a plugged-in one: the window opens it when it arrives.
    struct VirtualPad {
        // Must stay declared before the joystick: members are initialised in the order they are
        // declared, and opening needs the index returned here.
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        // Closes the joystick before detaching the device it belongs to, the reverse of the order
        // in which they were set up.
        ~VirtualPad() {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(index);
        }
    };
    // Empty until PlugInPad, because most tests use keys only. As a member of the derived class it
    // is destroyed before the WindowTest base.
    std::unique_ptr<VirtualPad> pad;
    // The frame at the end lets the window handle the arrival of the pad and open it. A failed
    // ASSERT leaves only this function, not the test that called it.
    void PlugInPad() {
        pad = std::make_unique<VirtualPad>();
        ASSERT_NE(pad->joystick, nullptr) << SDL_GetError();
        Frame();
    }
    // Press and release each get a frame of their own. Set one after the other without a frame
    // between them, the button would be up again before the window looked.
    void Pad(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad->joystick, button, SDL_PRESSED);
        Frame();
        SDL_JoystickSetVirtualButton(pad->joystick, button, SDL_RELEASED);
        Frame();
    }
    // Three buttons on a row and one below, one more hidden under a picture that takes clicks.
    void Screen() {
        // Positions are measured from the centre with y pointing up, so C at -150 lies below the
        // row. The blocker reaches from -75 to 75 and hides all of Covered, which reaches from -50
        // to 50; its colour is fully transparent, yet it still takes the click.
        ButtonAt("A", Place::At({-300, 150}, {200, 100}), kBlue);
        ButtonAt("Covered", Place::At({0, 150}, {100, 60}), kBlue);
        Panel("Blocker", Place::At({0, 150}, {150, 100}), {0, 0, 0, 0});
        ButtonAt("B", Place::At({300, 150}, {200, 100}), kBlue);
        ButtonAt("C", Place::At({0, -150}, {200, 100}), kBlue);
    }
};

} // namespace

TEST_F(FocusTest, TabWalksTheReachableButtonsInReadingOrderAndEnterPressesOne) {
    Screen();
    Open();
    // C is 200 wide around 0, so its left edge is at -100 and this point lies one unit outside it,
    // where the ring is drawn and the button is not.
    const SDL_Point besideC = ToWindow(kCentre + Vec2{-101, -150});
    EXPECT_LT(Grab().At(besideC.x, besideC.y).Distance({0, 0, 0}), 8) << "no focus ring before a key";
    Calls seen;
    // One press more than there are reachable buttons, so the last one shows the walk starting
    // over at A.
    for (int i = 0; i < 4; ++i) {
        Key(SDLK_TAB);
        seen.push_back(FocusedName());
    }
    EXPECT_EQ(seen, (Calls{"A", "B", "C", "A"})) << "the covered button is skipped, the walk wraps";
    // Going backwards from the first button wraps as well and ends on the last one, C.
    KeyWith(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(FocusedName(), "C");
    EXPECT_LT(Grab().At(besideC.x, besideC.y).Distance({255, 217, 77}), 30) << "the ring shows round C";
    EXPECT_TRUE(recorder->calls.empty());
    Key(SDLK_RETURN);
    EXPECT_EQ(recorder->calls, (Calls{"C"}));
}

TEST_F(FocusTest, ArrowsGoToTheNearestButtonThatWay) {
    Screen();
    Open();
    // From A at (-300, 150), pressing right goes to B, 600 away, although C is only about 424 away
    // on the diagonal: a button in the same row is preferred. The steps run in sequence, each from
    // where the one before ended.
    const struct {
        SDL_Keycode key;
        const char* focused;
    } steps[] = {
        {SDLK_DOWN, "A"},  // the first press puts the focus on the first button
        {SDLK_UP, "A"},    // nothing above: it stays
        {SDLK_RIGHT, "B"}, // past the covered one
        {SDLK_DOWN, "C"},  {SDLK_LEFT, "A"},  {SDLK_RIGHT, "B"}, // along the row before the diagonal
        {SDLK_DOWN, "C"},  {SDLK_RIGHT, "B"},
    };
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(FocusedName(), step.focused) << SDL_GetKeyName(step.key);
    }
    EXPECT_TRUE(recorder->calls.empty()) << "moving presses nothing";
}

TEST_F(FocusTest, APanelWithACloseControlKeepsTheFocusAndEscapeClosesIt) {
    ButtonAt("Menu", Place::At({-400, 0}, {200, 100}), kBlue);
    platform::GameObject& panel = Panel("Panel", Place::At({200, 0}, {500, 300}), kGrey);
    ButtonAt("Ok", Place::At({-100, 0}, {150, 60}), kBlue, &panel);
    // The cancel mark is what makes Escape press this button. It hangs in the panel's top right
    // corner, above Ok, so reading order puts it first.
    ButtonAt("Close", Place::Anchored({1, 1}, {-40, -40}, {60, 60}), kBlue, &panel).cancel = true;
    Open();
    Calls seen;
    // The third press returns to Close and never reaches Menu, which shows that the walk wraps
    // within the panel.
    for (int i = 0; i < 3; ++i) {
        Key(SDLK_TAB);
        seen.push_back(FocusedName());
    }
    EXPECT_EQ(seen, (Calls{"Close", "Ok", "Close"})) << "the screen beneath the panel is out of reach";
    Key(SDLK_ESCAPE);
    EXPECT_EQ(recorder->calls, (Calls{"Close"}));

    panel.SetActive(false);
    // The window notices the hidden panel in this frame; after that the next Tab finds Menu within
    // reach again.
    Frame();
    Key(SDLK_TAB);
    EXPECT_EQ(FocusedName(), "Menu");
    Key(SDLK_ESCAPE);
    EXPECT_EQ(recorder->calls, (Calls{"Close"})) << "no panel on top: Escape does nothing";
}

// A confirmation inside a preview: the keys stay in the confirmation although the preview's close
// control is drawn later and still takes a click.
TEST_F(FocusTest, ADialogInsideAPanelKeepsTheFocusFromThePanelsOwnCloseControl) {
    ButtonAt("Menu", Place::At({-500, 0}, {150, 100}), kBlue);
    platform::GameObject& preview = Panel("Preview", Place::At({100, 0}, {800, 500}), kGrey);
    ButtonAt("Open", Place::At({0, -180}, {200, 60}), kBlue, &preview);
    platform::GameObject& confirm = Panel("Confirm", Place::At({0, 0}, {400, 200}), kGrey, &preview);
    ButtonAt("Yes", Place::At({-100, -40}, {150, 60}), kBlue, &confirm);
    // Both this button and the preview's X carry the cancel mark. Escape has to choose the one in
    // the confirmation, which is on top.
    ButtonAt("No", Place::At({100, -40}, {150, 60}), kBlue, &confirm).cancel = true;
    ButtonAt("X", Place::Anchored({1, 1}, {-40, -40}, {60, 60}), kBlue, &preview).cancel = true;
    Open();
    Calls seen;
    for (int i = 0; i < 3; ++i) {
        Key(SDLK_TAB);
        seen.push_back(FocusedName());
    }
    EXPECT_EQ(seen, (Calls{"Yes", "No", "Yes"})) << "the preview's controls are out of reach";
    Key(SDLK_ESCAPE);
    EXPECT_EQ(recorder->calls, (Calls{"No"})) << "Escape answers the confirmation, not the preview";

    // Closing the confirmation gives the focus to the preview; a confirmation that opens takes it.
    confirm.SetActive(false);
    // The focused button has just been hidden, so the frame moves the focus without a key. It
    // lands on X, the first in reading order, since X sits in the top right corner and Open lies
    // near the bottom.
    Frame();
    EXPECT_EQ(FocusedName(), "X");
    Key(SDLK_TAB);
    EXPECT_EQ(FocusedName(), "Open");
    confirm.SetActive(true);
    Frame();
    // Opening the confirmation again moves the focus from Open to its first button, though Open
    // itself is still shown.
    EXPECT_EQ(FocusedName(), "Yes");
}

TEST_F(FocusTest, AGamepadsDpadAAndBDoWhatArrowsEnterAndEscapeDo) {
    Screen();
    platform::GameObject& panel = Panel("Panel", Place::At({0, 0}, {400, 200}), kGrey);
    ButtonAt("Close", Place::At({0, 0}, {60, 60}), kBlue, &panel).cancel = true;
    // Hidden before the window opens, so the first presses see only the row and the button below;
    // once shown it would take the focus for itself.
    panel.SetActive(false);
    Open();
    PlugInPad();
    // The first press only puts the focus on A, the second moves to B, and down then leads to C,
    // as the arrow keys do.
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(FocusedName(), "C");
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(recorder->calls, (Calls{"C"}));
    // With the panel shown, the B button finds a control marked cancel and presses it; A has
    // already pressed C, so the two calls appear in that order.
    panel.SetActive(true);
    Frame();
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(recorder->calls, (Calls{"C", "Close"}));
}

TEST_F(FocusTest, EnterTypesIntoAFieldAndTabLeavesIt) {
    platform::GameObject& object = Panel("Name", Place::At({0, 100}, {400, 60}), {1, 1, 1, 1});
    platform::InputField& field = build.Input(object, "Your name");
    // The recorder notes the text when editing ends, which shows both that it ended and what had
    // been typed.
    build.Wire(field.onEndEdit, *recorder, "Ended", {}, 1);
    ButtonAt("Go", Place::At({0, -100}, {200, 80}), kBlue);
    Open();
    Key(SDLK_TAB);
    // The focus alone does not start typing; Enter opens the field for text, and the check below
    // makes sure of it before any letters are sent.
    Key(SDLK_RETURN);
    ASSERT_EQ(window->input().Focused(), &field);
    Type("ab");
    Key(SDLK_LEFT); // the caret moves inside the field; the focus stays
    // The caret stands between a and b after the left arrow, so the c goes in there and the text
    // becomes "acb".
    Type("c");
    EXPECT_EQ(FocusedName(), "Name");
    // Ends the editing, which reports the text once, and moves on to the next control in the same
    // press.
    Key(SDLK_TAB);
    EXPECT_EQ(window->input().Focused(), nullptr);
    EXPECT_EQ(FocusedName(), "Go");
    Key(SDLK_RETURN);
    EXPECT_EQ(recorder->calls, (Calls{"ended:acb", "Go"}));
}

TEST_F(FocusTest, EnterAndEscapeAnswerTheDialogOnTop) {
    // Fills the whole screen, so any key that got past a dialog would press it and leave a call in
    // the recorder.
    ButtonAt("Beneath", Place::Fill(), kBlue);
    Open();
    std::vector<bool> answers;
    // Asks twice so that both answers can be tried; with the video after them, three dialogs wait
    // in line and are answered one at a time.
    for (int i = 0; i < 2; ++i)
        window->dialogs().AskAccount("Google", "Sign in as player@example.com",
                                     [&](bool ok) { answers.push_back(ok); });
    window->dialogs().PlayVideo(15, [&](bool finished) { answers.push_back(finished); });
    // Escape refuses the first question and Enter accepts the second. The next Enter has no effect
    // on the video, which stays open until the last Escape ends it unfinished, giving false, true,
    // false.
    Key(SDLK_ESCAPE);
    Key(SDLK_RETURN);
    Key(SDLK_RETURN); // a video has nothing to confirm
    EXPECT_TRUE(window->dialogs().Active());
    Key(SDLK_ESCAPE);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(window->dialogs().Active());
    EXPECT_TRUE(recorder->calls.empty()) << "the keys never reached the scene beneath";
}

TEST_F(FocusTest, AnOpenListKeepsTheFocusAmongItsOptions) {
    platform::GameObject& object = Panel("Colour", Place::At({0, 100}, {200, 40}), kGrey);
    auto* dropdown = object.AddComponent<platform::Dropdown>();
    dropdown->options = {"Red", "Green", "Blue"};
    dropdown->captionText = &build.Text(build.Object("Caption", &object), "Red", 20);
    // Overlaps the area where the options unfold, so an arrow pressed in the open list could stray
    // to it if the list did not hold the focus.
    ButtonAt("Beneath", Place::At({0, 0}, {300, 150}), kBlue); // partly under the open list
    Open();
    Key(SDLK_TAB);
    EXPECT_EQ(FocusedName(), "Colour");
    Key(SDLK_RETURN);
    ASSERT_TRUE(dropdown->IsOpen());
    Calls seen;
    // Four presses for three options are enough to run past the end, where the focus has to stay
    // instead of wrapping or leaving the list.
    for (int i = 0; i < 4; ++i) {
        Key(SDLK_DOWN);
        seen.push_back(FocusedName());
    }
    for (const std::string& name : seen)
        EXPECT_TRUE(name != "Beneath" && name != "Colour" && !name.empty()) << name;
    EXPECT_EQ(seen[2], seen[3]) << "the last option is the end of the list";
    EXPECT_NE(seen[0], seen[1]);
    // Chooses the option the focus rests on, the last one, so the caption changes from "Red" to
    // "Blue" and the list closes.
    Key(SDLK_RETURN);
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->captionText->text, "Blue");
    EXPECT_EQ(FocusedName(), "Colour") << "the focus comes back to the dropdown";

    Key(SDLK_RETURN);
    ASSERT_TRUE(dropdown->IsOpen());
    // Escape closes the list without choosing, so the caption keeps "Blue" from the first round
    // and the focus returns to the dropdown as it does after a choice.
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->captionText->text, "Blue");
    EXPECT_EQ(FocusedName(), "Colour");
    EXPECT_TRUE(recorder->calls.empty());
}
