// Reaching another area's controller by class name: it works while the controller is there and does
// nothing while its class or slot is missing.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "state/peers.h"

namespace {

// Gives the peer functions a small controller to find by name, call, read and write. Those
// functions go from the class name to the registered class, then through its static slot to the
// live object, so both must be in place. The first test leaves out the class and then only the
// object; the second registers the class, creates the component and fills the slot before using
// it.
class ProbePeer : public platform::Component {
    KNIFECASE_COMPONENT(ProbePeer)
public:
    static platform::Ref<ProbePeer> probePeer;
    std::int32_t calls = 0;
    std::int32_t balance = 0;
    std::string daytoday = "41";
    platform::Ref<platform::Text> label;

    void Touch() { calls++; }
    void Add(std::int32_t n) { calls += n; }
};

platform::Ref<ProbePeer> ProbePeer::probePeer;

void ProbePeer::Describe(platform::ClassBuilder<ProbePeer>& c) {
    c.Slot(&ProbePeer::probePeer).Field("calls", &ProbePeer::calls).Field("balance", &ProbePeer::balance);
    c.Field("daytoday", &ProbePeer::daytoday).Field("label", &ProbePeer::label);
    c.Op("Touch", &ProbePeer::Touch).Op("Add", &ProbePeer::Add);
}

class PeersTest : public testing_support::GameFixture {};

TEST_F(PeersTest, AMissingClassOrEmptySlotDoesNothing) {
    EXPECT_EQ(state::Peer(engine, "ProbePeer"), nullptr);
    EXPECT_FALSE(state::CallPeer(engine, "ProbePeer", "Touch"));
    // Registering the class is not enough: while the slot is empty, a call reports false, a read
    // gives a null value and a text is absent.
    engine.registry.Add(ProbePeer::StaticClass());
    EXPECT_FALSE(state::CallPeer(engine, "ProbePeer", "Touch"));
    EXPECT_TRUE(state::ReadPeer(engine, "ProbePeer", "calls").is_null());
    EXPECT_FALSE(state::PeerText(engine, "ProbePeer", "daytoday"));
}

TEST_F(PeersTest, ARegisteredControllerIsCalledReadAndWrittenThroughItsSlot) {
    engine.registry.Add(ProbePeer::StaticClass());
    platform::GameObject& object = engine.scene.Create("Probe");
    auto* probe = object.AddComponent<ProbePeer>();
    auto* text = object.AddComponent<platform::Text>();
    text->text = "hello";
    probe->label = text;
    ProbePeer::probePeer = probe;

    EXPECT_TRUE(state::CallPeer(engine, "ProbePeer", "Touch"));
    // Arguments travel as a JSON array, one element per parameter. Touch adds 1 and Add adds 4,
    // hence 5 calls.
    EXPECT_TRUE(state::CallPeer(engine, "ProbePeer", "Add", platform::Json::array({4})));
    EXPECT_EQ(probe->calls, 5);
    EXPECT_FALSE(state::CallPeer(engine, "ProbePeer", "NoSuchOp"));
    EXPECT_TRUE(state::WritePeer(engine, "ProbePeer", "balance", 70));
    // A text does not fit the integer field, so the write is refused and the 70 stays.
    EXPECT_FALSE(state::WritePeer(engine, "ProbePeer", "balance", "seventy"));
    EXPECT_EQ(probe->balance, 70);
    EXPECT_EQ(state::PeerText(engine, "ProbePeer", "daytoday"), "41");
    // The field is a reference to a Text component, and PeerText returns the text shown there.
    EXPECT_EQ(state::PeerText(engine, "ProbePeer", "label"), "hello");
    EXPECT_EQ(state::PeerRef<platform::Text>(engine, "ProbePeer", "label"), text);
    EXPECT_EQ(state::ComponentOf(object, "ProbePeer"), probe);
    // The slot is static and outlives this test's scene; left set, it would point at a destroyed
    // component and would not be empty for the other test.
    ProbePeer::probePeer = nullptr;
}

} // namespace
