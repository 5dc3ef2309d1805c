/*
 * Tests the effect host made by createEffect: it keeps objects in layers 0 to 3 and, on MSG_UPDATE
 * and MSG_RENDER from the server, walks them layer by layer, newest first in a layer, deleting
 * each object that answers false. Probe logs every update, render and destruction into the
 * fixture's journal, with optional actions that let a test change the answer or add and delete
 * objects in the middle of a pass. EffectTest builds a server, a fake system whose frameTime is
 * the elapsed time, and the host, and each test compares what take collects with the expected
 * journal.
 */
#include "VxKernelFakes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// An effect object that writes "u <name>" and "r <name>" when updated and
// drawn, "~<name>" when destroyed; what else it does is up to the test.
class Probe : public VxEffectObject {
public:
    using Action = std::function<bool(Probe& self)>;

    Probe(const char* name_, Journal& journal_) : name(name_), journal(journal_) {}
    ~Probe() override { journal.push_back("~" + name); }

    // The base update answers false once the time is used up; the probe logs "expired" and passes
    // the false on, so the host deletes it.
    bool update(float seconds) override
    {
        if (!VxEffectObject::update(seconds)) {
            journal.push_back("u " + name + " expired");
            return false;
        }
        journal.push_back("u " + name);
        return onUpdate ? onUpdate(*this) : true;
    }
    bool render() override
    {
        // A refused base render leaves no journal entry.
        if (!VxEffectObject::render()) {
            return false;
        }
        journal.push_back("r " + name);
        return onRender ? onRender(*this) : true;
    }

    std::string name;
    // The destructor writes here, so the journal must outlive every probe, including those the
    // host deletes in TearDown.
    Journal& journal;
    Action onUpdate;
    Action onRender;
};

class EffectTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Removes whatever an earlier test left before building a fresh server and host.
        destroyEngine();
        ASSERT_TRUE(createServer());
        system = new VxFakeSystem;
        // The host reads the elapsed time from gSystem, so it must point at this fake.
        gSystem = system;
        ASSERT_TRUE(createEffect());
    }
    void TearDown() override { destroyEngine(); }

    // An object in the given layer; the test (or the host) deletes it.
    Probe* add(const char* name, int layer)
    {
        Probe* probe = new Probe(name, journal);
        // A refused add fails the test but the probe is still returned, so the caller can delete
        // it.
        EXPECT_TRUE(gEffect->addObject(probe, layer));
        return probe;
    }

    // One frame as the system object runs it.
    void frame(float seconds)
    {
        system->frameTime = seconds;
        float unrelated = 1000.0f;   // the host reads the clock, not the message
        // Sent as ID_SYSTEM to everyone; the lifetime test only expires A in its third frame if
        // 0.4, not this 1000, is what counts.
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &unrelated);
        gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
    }

    Journal take()
    {
        Journal taken;
        // Swapping empties the journal, so each check sees only what happened since the last take.
        taken.swap(journal);
        return taken;
    }

    VxFakeSystem* system = nullptr;
    Journal journal;
};

// timeLeft runs 1.0, 0.6, 0.2 and then -0.2 in the third frame, so update answers false there, the
// host deletes A before the render pass, and the fourth frame has nothing.
TEST_F(EffectTest, LifetimeRunsOutInTheThirdFrameOfFourTenths)
{
    Probe* probe = add("A", 1);
    probe->lifetime = 1.0f;
    probe->timeLeft = 1.0f;
    const Journal expected[] = {
        {"u A", "r A"},
        {"u A", "r A"},
        {"u A expired", "~A"},
        {},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        frame(0.4f);
        EXPECT_EQ(take(), expected[i]);
    }
}

TEST_F(EffectTest, WithoutASystemObjectNoTimePasses)
{
    delete gSystem;
    gSystem = nullptr;
    Probe* probe = add("A", 0);
    probe->lifetime = 0.1f;
    probe->timeLeft = 0.1f;
    float seconds = 5.0f;
    // The 5 seconds in the message are ignored: A is still updated, but its timeLeft stays 0.1.
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
    EXPECT_EQ(take(), (Journal{"u A"}));
    EXPECT_EQ(probe->timeLeft, 0.1f);
}

TEST_F(EffectTest, BaseUpdateAnswersByTimeLeft)
{
    // A lifetime of 0 lives whatever timeLeft says; otherwise update answers true only while
    // timeLeft minus seconds stays above zero, so 0.5 - 0.5 = 0 already answers false.
    const struct {
        const char* name;
        float lifetime;
        float timeLeft;
        float seconds;
        bool expected;
    } rows[] = {
        {"unlimited, huge frame", 0.0f, 0.0f, 1e9f, true},
        {"unlimited, negative time left", 0.0f, -5.0f, 1.0f, true},
        {"time left after the frame", 1.0f, 1.0f, 0.4f, true},
        {"exactly used up", 1.0f, 0.5f, 0.5f, false},
        {"overrun", 1.0f, 0.1f, 0.4f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VxEffectObject object;
        object.lifetime = row.lifetime;
        object.timeLeft = row.timeLeft;
        EXPECT_EQ(object.update(row.seconds), row.expected);
        // Render answers true in every row, even for an expired object.
        EXPECT_TRUE(object.render());
    }
}

TEST_F(EffectTest, UnlimitedObjectIsNeverDeleted)
{
    add("A", 2);
    for (float seconds : {0.0f, 0.5f, 100.0f, 1e6f}) {
        frame(seconds);
        EXPECT_EQ(take(), (Journal{"u A", "r A"}));
    }
}

TEST_F(EffectTest, LayersInOrderNewestFirstWithinALayer)
{
    // Added in an order unlike the drawing order.
    add("3a", 3);
    add("1a", 1);
    add("0a", 0);
    add("3b", 3);
    add("2a", 2);
    add("1b", 1);
    // Layer 0 comes first and layer 3 last; in layer 1, 1b was added after 1a and so comes first;
    // every update precedes every render because frame sends the two messages in turn.
    frame(0.1f);
    EXPECT_EQ(take(), (Journal{"u 0a", "u 1b", "u 1a", "u 2a", "u 3b", "u 3a",
                               "r 0a", "r 1b", "r 1a", "r 2a", "r 3b", "r 3a"}));
}

TEST_F(EffectTest, AddingAgainMovesAnObject)
{
    add("L1", 1);
    add("L2", 2);
    Probe* mover = add("M", 1);
    const struct {
        int layer;
        Journal updates;
    } rows[] = {
        {2, {"u L1", "u M", "u L2"}},
        {0, {"u M", "u L1", "u L2"}},
        {3, {"u L1", "u L2", "u M"}},
        {3, {"u L1", "u L2", "u M"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("to layer " + std::to_string(row.layer));
        // Adding an object already in a layer moves it to the front of the new one; the second row
        // for layer 3 shows that re-adding to the same layer leaves a single M, not two.
        ASSERT_TRUE(gEffect->addObject(mover, row.layer));
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.updates);
    }
}

TEST_F(EffectTest, LayersOutsideZeroToThreeAreRefused)
{
    Probe* placed = add("P", 1);
    for (int layer : {4, -1, 100}) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        // A stack object, so the host must never take it into a list it might later delete from.
        Probe loose("loose", journal);
        EXPECT_FALSE(gEffect->addObject(&loose, layer));
        EXPECT_EQ(loose.list, nullptr) << "the refused object went into a list";
        // One already in a layer stays there.
        EXPECT_FALSE(gEffect->addObject(placed, layer));
        ASSERT_NE(placed->list, nullptr);
        // Drops the previous round's "~loose" and anything else logged before this update.
        take();
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), (Journal{"u P"}));
    }
    EXPECT_FALSE(gEffect->addObject(nullptr, 1));
}

TEST_F(EffectTest, ObjectsDeletedFromOutsideAreNotCalledAgain)
{
    add("A", 1);
    Probe* b = add("B", 1);
    add("C", 2);
    frame(0.1f);
    take();
    // Deleting B directly must unlink it from its layer, as the next frame walks layer 1 without
    // calling it.
    delete b;
    EXPECT_EQ(take(), (Journal{"~B"}));
    frame(0.1f);
    EXPECT_EQ(take(), (Journal{"u A", "u C", "r A", "r C"}));
}

TEST_F(EffectTest, AnsweringFalseDeletesTheObjectAndThePassGoesOn)
{
    const struct {
        const char* name;
        bool inUpdate;
        Journal expected;
    } rows[] = {
        {"in update", true, {"u C", "u B", "~B", "u A", "r C", "r A"}},
        {"in render", false, {"u C", "u B", "u A", "r C", "r B", "~B", "r A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Probe* a = add("A", 1);
        Probe* b = add("B", 1);
        Probe* c = add("C", 1);
        (row.inUpdate ? b->onUpdate : b->onRender) = [](Probe&) { return false; };
        frame(0.1f);
        EXPECT_EQ(take(), row.expected);
        frame(0.1f);
        EXPECT_EQ(take(), (Journal{"u C", "u A", "r C", "r A"}));
        // Deleting A and C empties the layers for the next row; take drops their "~" entries.
        delete a;
        delete c;
        take();
    }
}

TEST_F(EffectTest, ObjectsAddedOrDeletedDuringAPass)
{
    struct Row {
        const char* name;
        // A, B in layer 1 (B newest), C in layer 2; B acts in its first update.
        std::function<void(EffectTest& test, Probe* a, Probe* b, Probe* c)> arrange;
        Journal firstPass;    // updates only
        Journal secondPass;
    };
    const Row rows[] = {
        {"added to the layer being walked: not in this pass",
         [](EffectTest& test, Probe*, Probe* b, Probe*) {
             // The name check makes the action run once; the rename to B' shows in the second pass
             // which entry is B.
             b->onUpdate = [&test](Probe& self) {
                 if (self.name == "B") {
                     // N goes to the front of layer 1, behind the walk's position, so it is first
                     // seen in the next pass, ahead of B'.
                     test.add("N", 1);
                     self.name = "B'";
                 }
                 return true;
             };
         },
         {"u B", "u A", "u C"}, {"u N", "u B'", "u A", "u C"}},
        {"added to a later layer: in this pass",
         [](EffectTest& test, Probe*, Probe* b, Probe*) {
             b->onUpdate = [&test](Probe& self) {
                 if (self.name == "B") {
                     // Layer 3 has not been walked yet, so N is updated in this same pass, after
                     // C.
                     test.add("N", 3);
                     self.name = "B'";
                 }
                 return true;
             };
         },
         {"u B", "u A", "u C", "u N"}, {"u B'", "u A", "u C", "u N"}},
        {"added to an earlier layer: from the next pass",
         [](EffectTest& test, Probe*, Probe* b, Probe*) {
             b->onUpdate = [&test](Probe& self) {
                 if (self.name == "B") {
                     // Layer 0 has already been walked, so N waits for the next pass, where it
                     // comes first.
                     test.add("N", 0);
                     self.name = "B'";
                 }
                 return true;
             };
         },
         {"u B", "u A", "u C"}, {"u N", "u B'", "u A", "u C"}},
        {"next object deleted: not called",
         [](EffectTest&, Probe* a, Probe* b, Probe*) {
             b->onUpdate = [a](Probe& self) {
                 if (self.name == "B") {
                     // A is the next object in layer 1; the walk must skip it rather than call
                     // into a deleted object.
                     delete a;
                     self.name = "B'";
                 }
                 return true;
             };
         },
         {"u B", "~A", "u C"}, {"u B'", "u C"}},
        {"object of a later layer deleted",
         [](EffectTest&, Probe*, Probe* b, Probe* c) {
             b->onUpdate = [c](Probe& self) {
                 if (self.name == "B") {
                     // C sits in layer 2, not yet reached; it is dropped from this pass.
                     delete c;
                     self.name = "B'";
                 }
                 return true;
             };
         },
         {"u B", "~C", "u A"}, {"u B'", "u A"}},
        {"object already updated deleted",
         [](EffectTest&, Probe* a, Probe* b, Probe*) {
             a->onUpdate = [b](Probe& self) {
                 if (self.name == "A") {
                     // B has already been updated; its deletion must not disturb the walk from A
                     // on to C.
                     delete b;
                     self.name = "A'";
                 }
                 return true;
             };
         },
         {"u B", "u A", "~B", "u C"}, {"u A'", "u C"}},
        {"deletes the next and answers false",
         [](EffectTest&, Probe* a, Probe* b, Probe*) {
             b->onUpdate = [a](Probe&) {
                 // B removes its successor and then answers false, so the host also deletes B; the
                 // walk still goes on to C.
                 delete a;
                 return false;
             };
         },
         {"u B", "~A", "~B", "u C"}, {"u C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Probe* a = add("A", 1);
        Probe* b = add("B", 1);
        Probe* c = add("C", 2);
        row.arrange(*this, a, b, c);
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.firstPass);
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.secondPass);
        // A fresh host for the next row.
        delete gEffect;
        ASSERT_TRUE(createEffect());
        take();
    }
}

TEST_F(EffectTest, OtherMessagesCallNobody)
{
    add("A", 0);
    // None of these codes reaches a probe, whether broadcast or sent to the host.
    for (int code : {MSG_QUIT, MSG_START, MSG_STOP, MSG_MUSIC_SYNC, MSG_DISPLAY_OPENED}) {
        SCOPED_TRACE("code " + std::to_string(code));
        unsigned char value = 1;
        gServer->send(code, ID_ALL, ID_SYSTEM, &value);
        gServer->send(code, ID_EFFECT, ID_SYSTEM, &value);
        EXPECT_TRUE(take().empty());
    }
}

TEST_F(EffectTest, DestroyingTheHostDeletesWhatIsLeft)
{
    add("A", 3);
    add("B", 0);
    add("C", 0);
    add("D", 2);
    delete gEffect;
    EXPECT_EQ(gEffect, nullptr);
    EXPECT_EQ(gServer->findObject(ID_EFFECT), nullptr) << "the host stayed registered";
    // C, B, D, A is the walking order: layer 0 newest first, then layer 2, then layer 3.
    EXPECT_EQ(take(), (Journal{"~C", "~B", "~D", "~A"}));
}

TEST_F(EffectTest, HostIsRegisteredUnderItsFixedId)
{
    // The host must be the object registered under ID_EFFECT.
    EXPECT_EQ(gServer->findObject(ID_EFFECT), dynamic_cast<VxServerObject*>(gEffect));
    // Answering a targeted update works like the broadcast.
    add("A", 1);
    gServer->send(MSG_UPDATE, ID_EFFECT, ID_SYSTEM, nullptr);
    EXPECT_EQ(take(), (Journal{"u A"}));
}

TEST(EffectCreation, FailsWithoutAServerOrWhenItsIdIsTaken)
{
    destroyEngine();
    EXPECT_FALSE(createEffect()) << "no server";
    EXPECT_EQ(gEffect, nullptr);

    ASSERT_TRUE(createServer());
    // The squatter holds ID_EFFECT, so the host cannot register; createEffect must then fail,
    // leave gEffect null and leave the squatter in place.
    VxServerObject* squatter = new VxServerObject(ID_EFFECT);
    ASSERT_TRUE(gServer->registerObject(squatter));
    EXPECT_FALSE(createEffect()) << "id taken";
    EXPECT_EQ(gEffect, nullptr);
    EXPECT_EQ(gServer->findObject(ID_EFFECT), squatter);

    // Deleting the squatter frees the id, after which creation succeeds.
    delete squatter;
    EXPECT_TRUE(createEffect());
    EXPECT_NE(gEffect, nullptr);
    destroyEngine();
}

} // namespace
