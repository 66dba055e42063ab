// The engine's lifecycle, clocks, routines, physics steps, trigger areas and template copies.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/json.h"

using namespace platform;

namespace {

// Runs a bare engine by hand and watches it through Probe components, which write the calls they
// receive into a journal or count them. A test builds its scene, calls StartScene, advances time
// with Frame or RunFor, and then compares the journal, the counters or the events taken from the
// engine. The engine and the journal belong to the fixture, so each test starts with fresh ones.
// The tests at the end check prefs and date values and need no engine.
EngineOptions Options() {
    EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    return options;
}

// Records every engine call it receives into a shared journal.
class Probe : public Component {
    KNIFECASE_COMPONENT(Probe)
public:
    // Not owned, and null until AddProbe sets it; Awake and Start write through it without a
    // check. A copy made from a template carries the same pointer and label, so its calls land in
    // the same journal.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int fixedSteps = 0;
    int frames = 0;
    std::vector<std::string> entered;
    Ref<GameObject> partner;
    GameObject* moveOnStep = nullptr; // moved under moveUnder by this probe's physics step
    GameObject* moveUnder = nullptr;

    void Awake() override { journal->push_back(label + ".Awake"); }
    void Start() override { journal->push_back(label + ".Start"); }
    void Update() override { frames++; }
    void FixedUpdate() override {
        // Counted before the move, so the step that moves the other object still counts for this
        // probe.
        fixedSteps++;
        if (moveOnStep) moveOnStep->SetParent(moveUnder);
    }
    void OnTriggerEnter2D(BoxCollider2D& other) override { entered.push_back(other.gameObject().name); }

    // The note is taken by value because the routine outlives the call: its frame keeps its own
    // copy, where a reference could dangle after the first wait.
    Routine WaitThenNote(float seconds, std::string note) {
        co_await Seconds(seconds);
        journal->push_back(note + "@" + std::to_string(engine().time.frameCount));
    }
    Routine Outer() {
        journal->push_back("outer begins");
        // The inner routine runs to its end before this one goes on, so the note always falls
        // between the two outer entries.
        co_await WaitThenNote(0.5f, "inner");
        journal->push_back("outer ends");
    }
};

void Probe::Describe(ClassBuilder<Probe>& c) {
    // The name given to Op is the one StartRoutine looks up when it gets a text. WaitThenNote is
    // not listed, so tests start it by calling it directly.
    c.Field("label", &Probe::label).Field("partner", &Probe::partner).Op("Outer", &Probe::Outer);
}

class EngineTest : public ::testing::Test {
protected:
    Engine engine{Options()};
    // Members are destroyed in reverse order, so the journal goes before the engine whose probes
    // point at it. A probe must therefore not write to it while the engine is being torn down.
    std::vector<std::string> journal;

    // The journal is set only after the component has been added, so the probe must not be woken
    // before this returns. The tests ensure that by adding probes before StartScene.
    Probe& AddProbe(GameObject& on, const std::string& label) {
        Probe* p = on.AddComponent<Probe>();
        p->journal = &journal;
        p->label = label;
        return *p;
    }
};

TEST_F(EngineTest, EveryFirstActivationRunsBeforeAnySceneStartAndHiddenPanelsWaitUntilShown) {
    GameObject& a = engine.scene.Create("A");
    GameObject& b = engine.scene.Create("B");
    GameObject& hidden = engine.scene.Create("Hidden");
    // Hidden before the scene starts, so its probe is neither woken nor started with the others.
    hidden.SetActive(false);
    AddProbe(a, "a");
    AddProbe(b, "b");
    AddProbe(hidden, "h");
    engine.StartScene();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start"}));

    journal.clear();
    // Awake runs inside SetActive itself, while Start waits for the next frame.
    hidden.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"h.Awake"}));
    engine.Frame(0.01);
    EXPECT_EQ(journal, (std::vector<std::string>{"h.Awake", "h.Start"}));
    hidden.SetActive(false);
    hidden.SetActive(true);
    engine.Frame(0.01);
    EXPECT_EQ(journal.size(), 2u) << "first activation and start run once only";
}

TEST_F(EngineTest, AWaitOfFourAndAHalfSecondsEndsOnFrame450AtOneHundredFrames) {
    Probe& p = AddProbe(engine.scene.Create("P"), "p");
    engine.StartScene();
    engine.targetFrameRate = 100;
    // 4.5 seconds at 100 frames per second end on frame 450. The second routine starts at frame
    // 100 and waits 100 frames, so it ends first, on frame 200.
    p.StartRoutine(p.WaitThenNote(4.5f, "first"));
    engine.RunFor(1.0);
    p.StartRoutine(p.WaitThenNote(1.0f, "second"));
    engine.RunFor(5.0);
    // Entries 0 and 1 are the probe's own Awake and Start, so the notes begin at index 2.
    EXPECT_EQ(journal[2], "second@200");
    EXPECT_EQ(journal[3], "first@450");
}

TEST_F(EngineTest, ARoutineAwaitingAnotherResumesWhenTheInnerOneEnds) {
    Probe& p = AddProbe(engine.scene.Create("P"), "p");
    engine.StartScene();
    engine.targetFrameRate = 100;
    p.StartRoutine(p.Outer());
    // A routine runs up to its first wait inside StartRoutine, before any frame has passed.
    EXPECT_EQ(journal.back(), "outer begins");
    engine.RunFor(1.0);
    EXPECT_EQ(journal.back(), "outer ends");
    // Half a second at 100 frames per second ends on frame 50.
    EXPECT_EQ(journal[journal.size() - 2], "inner@50");
    EXPECT_EQ(engine.routines.Pending(), 0u);
}

TEST_F(EngineTest, ARoutineStartedByANameThatStartsNothingIsLogged) {
    Probe& p = AddProbe(engine.scene.Create("P"), "p");
    engine.StartScene();
    // Drops what was logged while the scene started, so that only the failed start is left to
    // find.
    engine.TakeEvents();
    EXPECT_TRUE(p.StartRoutine("Outer"));
    EXPECT_EQ(journal.back(), "outer begins");
    EXPECT_FALSE(p.StartRoutine("Outr"));
    std::vector<std::string> logged;
    for (const Json& event : engine.TakeEvents())
        if (event["kind"] == "debug") logged.push_back(event["text"]);
    EXPECT_EQ(logged, std::vector<std::string>{"StartRoutine: Probe.Outr did not start: no such operation"});
}

TEST_F(EngineTest, AComponentMovedUnderAHiddenParentDuringAStepMissesThatStep) {
    // Created first so that it is stepped first: its move hides the other object before that one's
    // turn comes. The engine has to look at the active state again within the step, not only at
    // its beginning.
    Probe& mover = AddProbe(engine.scene.Create("Mover"), "mover");
    GameObject& moved = engine.scene.Create("Moved");
    Probe& movedProbe = AddProbe(moved, "moved");
    GameObject& hidden = engine.scene.Create("Hidden");
    hidden.SetActive(false);
    engine.StartScene();
    mover.moveOnStep = &moved;
    mover.moveUnder = &hidden;
    // Physics runs 50 steps per game second, so 0.02 seconds make exactly one.
    engine.RunFor(0.02);
    EXPECT_EQ(mover.fixedSteps, 1);
    EXPECT_EQ(movedProbe.fixedSteps, 0);
}

TEST_F(EngineTest, AReparentThatCannotBeIsLoggedAndChangesNothing) {
    GameObject& outer = engine.scene.Create("Outer");
    GameObject& inner = engine.scene.Create("Inner", &outer);
    GameObject& shape = engine.scene.CreateTemplate("Shape");
    engine.StartScene();
    engine.TakeEvents();
    // Moving a parent under its own child would close a loop and cut both off from the root.
    outer.SetParent(&inner);
    shape.SetParent(&outer);
    EXPECT_EQ(inner.parent(), &outer);
    EXPECT_EQ(outer.parent(), &engine.scene.Root());
    EXPECT_EQ(shape.parent(), nullptr);
    std::vector<std::string> logged;
    for (const Json& event : engine.TakeEvents())
        if (event["kind"] == "debug") logged.push_back(event["text"]);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "SetParent: Outer cannot move under its own descendant Inner",
                          "SetParent: Shape is a template or the scene root and stays where it is"}));
}

TEST_F(EngineTest, RoutinesEndWithTheirComponent) {
    GameObject& object = engine.scene.Create("P");
    Probe& p = AddProbe(object, "p");
    engine.StartScene();
    // The wait would end after one second; the object is gone before that, and the two seconds run
    // below leave ample time for a wrong resume to show.
    p.StartRoutine(p.WaitThenNote(1.0f, "never"));
    engine.scene.Destroy(object);
    engine.RunFor(2.0);
    EXPECT_EQ(engine.routines.Pending(), 0u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "never@0"), 0);
    // The note ends with a frame number, so the search goes by its beginning.
    EXPECT_TRUE(std::none_of(journal.begin(), journal.end(), [](auto& s) { return s.starts_with("never"); }));
}

class PhysicsRate : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(PhysicsRate, FiftyPhysicsStepsPerGameSecondAtAnyFrameRate) {
    Probe& p = AddProbe(engine.scene.Create("P"), "p");
    engine.StartScene();
    engine.targetFrameRate = GetParam();
    // 10 seconds at 50 steps each give 500. At 7 frames per second one frame has to catch up on
    // about seven steps, while at 144 many frames have none.
    engine.RunFor(10.0);
    EXPECT_EQ(p.fixedSteps, 500);
    engine.time.timeScale = 0.5f;
    const double before = engine.time.time;
    // RunFor counts game seconds: at half speed game time still moves on by 1, within one frame,
    // and adds 50 steps to the 500.
    engine.RunFor(1.0);
    EXPECT_NEAR(engine.time.time - before, 1.0, 1.0 / GetParam() + 1e-6);
    EXPECT_EQ(p.fixedSteps, 550);
}

// None of the rates is 50, so steps and frames never simply pair up.
INSTANTIATE_TEST_SUITE_P(FrameRates, PhysicsRate, ::testing::Values(7, 30, 60, 100, 144));

TEST_F(EngineTest, TheRayFromTheScreenCentreMeetsTheCardUnderIt) {
    GameObject& strip = engine.scene.Create("Strip");
    strip.rect.sizeDelta = {0, 0};
    for (int i = 0; i < 3; ++i) {
        GameObject& card = engine.scene.Create("card" + std::to_string(i), &strip);
        card.rect.sizeDelta = {100, 120};
        // The cards stand at -110, 0 and 110 and are 100 wide, so card1 covers -50 to 50 and the
        // gaps between cards are 10 wide.
        card.rect.anchoredPosition = {static_cast<float>(i * 110 - 110), 0};
        card.AddComponent<BoxCollider2D>();
    }
    engine.StartScene();
    const Vec2 centre{640, 360};
    RaycastHit2D hit = engine.Raycast(centre, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object()->name, "card1");

    // card0 now ends at -5 and card1 begins at 5, with the ray at 0 between them.
    strip.rect.anchoredPosition.x = 55; // the gap between card0 and card1 now sits under the centre
    EXPECT_FALSE(engine.Raycast(centre, {0, 1}));

    strip.rect.anchoredPosition = {0, -300}; // cards below the centre: a ray upwards misses them
    EXPECT_FALSE(engine.Raycast(centre, {0, 1}));
    strip.rect.anchoredPosition = {0, 300}; // above: the ray meets the nearest one
    hit = engine.Raycast(centre, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object()->name, "card1");
    // The card's middle is 300 above the centre and its half height is 60, so the ray meets its
    // lower edge at 240.
    EXPECT_NEAR(hit.distance, 240, 0.01);
}

TEST_F(EngineTest, TriggerEnterIsCalledOnceWhenRotatingAreasStartToOverlap) {
    GameObject& wheel = engine.scene.Create("Wheel");
    wheel.rect.sizeDelta = {10, 10};
    GameObject& segment = engine.scene.Create("segment", &wheel);
    segment.rect.sizeDelta = {20, 20};
    segment.rect.anchoredPosition = {0, 100};
    segment.AddComponent<BoxCollider2D>();
    GameObject& pointer = engine.scene.Create("pointer");
    pointer.rect.sizeDelta = {10, 10};
    pointer.rect.anchoredPosition = {100, 0};
    pointer.AddComponent<BoxCollider2D>();
    Probe& probe = AddProbe(pointer, "pointer");
    engine.StartScene();
    engine.Frame(0.02);
    EXPECT_TRUE(probe.entered.empty());
    // A quarter turn clockwise takes the segment from (0, 100) to (100, 0), exactly where the
    // pointer stands.
    wheel.localRotation = -90; // the segment swings round to the pointer
    engine.Frame(0.02);
    // The areas still overlap in this second frame, which must not report the segment again.
    engine.Frame(0.02);
    EXPECT_EQ(probe.entered, std::vector<std::string>{"segment"});
}

TEST_F(EngineTest, CopiesOfATemplatePointIntoThemselvesAndKeepOutsideReferences) {
    GameObject& outside = engine.scene.Create("Outside");
    GameObject& tmpl = engine.scene.CreateTemplate("Card");
    GameObject& label = engine.scene.Create("Label", nullptr);
    // An ordinary object may move under a template, although a template itself cannot be moved.
    // Label thereby becomes part of what is copied.
    label.SetParent(&tmpl, false);
    Probe& original = AddProbe(tmpl, "card");
    original.partner = Ref<GameObject>(&label);
    GameObject& other = engine.scene.CreateTemplate("Other");
    Probe& outer = AddProbe(other, "other");
    outer.partner = Ref<GameObject>(&outside);
    engine.StartScene();
    EXPECT_TRUE(journal.empty()) << "templates are never started";

    GameObject& copy = engine.scene.Instantiate(tmpl, &outside);
    Probe* copied = copy.GetComponent<Probe>();
    ASSERT_NE(copied, nullptr);
    // The original points at a child inside its own template, so the copy must point at its own
    // child; otherwise all copies would share the template's label.
    EXPECT_EQ(copied->partner.get(), copy.GetChild(0));
    EXPECT_NE(copied->partner.get(), &label);
    EXPECT_EQ(journal, std::vector<std::string>{"card.Awake"});
    GameObject& otherCopy = engine.scene.Instantiate(other, nullptr);
    // Outside is not part of the copied template, so the reference is kept as it was.
    EXPECT_EQ(otherCopy.GetComponent<Probe>()->partner.get(), &outside);

    engine.scene.Destroy(copy);
    EXPECT_FALSE(copied->partner) << "references to destroyed objects go null at once";
    // The first copy was the one child of Outside; the second was made without that parent and
    // does not count here.
    EXPECT_EQ(outside.childCount(), 0u);
}

TEST(PrefsTest, AbsentKeysReadAsZeroOrEmptyAndKindsDoNotMix) {
    Prefs prefs;
    EXPECT_EQ(prefs.GetInt("Coins"), 0);
    EXPECT_EQ(prefs.GetString("username"), "");
    prefs.SetInt("Coins", 300);
    prefs.SetString("username", "Ann");
    EXPECT_EQ(prefs.GetInt("Coins"), 300);
    // Reading a key as the wrong kind gives that kind's empty value, not a conversion: "" and not
    // "300".
    EXPECT_EQ(prefs.GetString("Coins"), "");
    EXPECT_EQ(prefs.GetInt("username"), 0);
    EXPECT_TRUE(prefs.HasKey("Coins"));
    prefs.DeleteKey("Coins");
    EXPECT_FALSE(prefs.HasKey("Coins"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("username"));
}

TEST(DateTimeTest, FixedFormatsParseAndEverythingElseFails) {
    // A date alone means midnight, and blanks around the text are dropped. Values are checked
    // against the calendar, so 29 February passes in 2024 and fails in 2023; hour 24 and a time
    // without seconds fail too.
    const struct {
        const char* text;
        const char* expected; // null: no value
    } cases[] = {
        {"2026-01-05 12:00:00", "2026-01-05 12:00:00"},
        {"2026-01-05T23:59:59Z", "2026-01-05 23:59:59"},
        {"01/05/2026 07:08:09", "2026-01-05 07:08:09"},
        {"2024-02-29", "2024-02-29 00:00:00"},
        {" 2026-01-05 12:00:00\n", "2026-01-05 12:00:00"},
        {"2023-02-29 00:00:00", nullptr},
        {"2026-13-01 00:00:00", nullptr},
        {"2026-01-05 24:00:00", nullptr},
        {"", nullptr},
        {"yesterday", nullptr},
        {"2026-01-05 12:00", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseDateTime(c.text);
        if (!c.expected) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            // Stops the test on a failed parse, since the next line reads the value.
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->ToText(), c.expected);
        }
    }
    // The second time is subtracted from the first: 15:00 less 12:00 is three hours, or 10800
    // seconds.
    EXPECT_EQ(SecondsBetween(*ParseDateTime("2026-01-05 15:00:00"), *ParseDateTime("2026-01-05 12:00:00")),
              10800);
    EXPECT_EQ(DateTime::MinValue().ToText(), "0001-01-01 00:00:00");
}

// Differences keep the fraction of a second; the text drops it, before 1970 as after.
TEST(DateTimeTest, FractionsCountInDifferencesAndNotInTexts) {
    const DateTime noon = DateTime::FromCivil(2026, 1, 5, 12, 0, 0);
    const DateTime later = noon.AddSeconds(24.6);
    // 90 less 24.6 is 65.4; dropping the fraction first would give 66.
    EXPECT_DOUBLE_EQ(SecondsBetween(noon.AddSeconds(90), later), 65.4);
    EXPECT_EQ(later.ToText(), "2026-01-05 12:00:24");
    // One microsecond before 1970 belongs to the second that began at 23:59:59. Rounding towards
    // zero would wrongly give midnight.
    EXPECT_EQ(DateTime::FromMicros(-1).ToText(), "1969-12-31 23:59:59");
    // The text has lost the 0.6, and adding it back must give an equal value, so equality counts
    // the fraction as well.
    EXPECT_EQ(ParseDateTime(later.ToText())->AddSeconds(0.6), later);
}

} // namespace
