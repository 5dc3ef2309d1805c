/*
 * Tests for the message server gServer. Probe objects register with it, journal each message they
 * receive as "<name> <code>" and their own destruction as "~<name>", and answer with whatever
 * action the test sets; take() drains the shared journal so each check sees only what happened
 * since the last one. The fixture destroys any engine left behind and creates a fresh server
 * around every test. The cases cover broadcast order, targeted sends, id handout and registration,
 * posts queued with copied data and flushed by an update, deletion of handlers that answer false,
 * and sends, posts, registrations and deletions made from inside handlers.
 */
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A server object that writes "<name> <code>" for each message it receives
// and "~<name>" when destroyed; what it does on receipt is up to the test.
class Probe : public VxServerObject {
public:
    using Action = std::function<bool(Probe& self, const VxMessage& message)>;

    // An id of 0 ends up as the next dynamic id, as IdsAndRegistration shows.
    Probe(int id_, const char* name_, Journal& journal_) : VxServerObject(id_), name(name_), journal(journal_) {}
    ~Probe() override { journal.push_back("~" + name); }

    bool receive(const VxMessage& message) override
    {
        journal.push_back(name + " " + std::to_string(message.code));
        ++calls;
        // Kept raw so tests can tell the sender's own pointer apart from the copy or null that a
        // post delivers.
        lastData = message.data;
        // Only MSG_MUSIC_SYNC data is copied, because other messages here carry a float, an int or
        // nothing.
        if (message.data && message.code == MSG_MUSIC_SYNC && captureSize > 0) {
            lastBytes.assign(static_cast<const char*>(message.data), captureSize);
        }
        // With no action the probe answers true and stays registered; an answer of false makes the
        // server delete it.
        return action ? action(*this, message) : true;
    }

    std::string name;
    Journal& journal;
    Action action;
    int calls = 0;
    void* lastData = nullptr;
    size_t captureSize = 0;   // bytes of MSG_MUSIC_SYNC data to keep in lastBytes
    std::string lastBytes;
};

class ServerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The server is a global, so anything a previous test left is removed before a fresh one
        // is made.
        destroyEngine();
        ASSERT_TRUE(createServer());
    }
    void TearDown() override { destroyEngine(); }

    // A registered probe; the server owns it from here on.
    Probe* add(const char* name, int id = 0)
    {
        Probe* probe = new Probe(id, name, journal);
        // Once registered, the probe is deleted by the server, so the returned pointer is valid
        // only until then.
        EXPECT_TRUE(gServer->registerObject(probe));
        return probe;
    }

    Journal take()
    {
        Journal taken;
        taken.swap(journal);
        return taken;
    }

    Journal journal;
};

TEST_F(ServerTest, BroadcastGoesNewestFirstAndSkipsTheSender)
{
    Probe* a = add("A");
    Probe* b = add("B");
    Probe* c = add("C");
    // The journals show MSG_DISPLAY_CLOSING as 5 and the newest object first; a sender is left out
    // only when it is a registered object.
    const struct {
        const char* name;
        int sender;
        Journal expected;
    } rows[] = {
        {"from outside", ID_DISPLAY, {"C 5", "B 5", "A 5"}},
        {"from the server", ID_SERVER, {"C 5", "B 5", "A 5"}},
        {"from A", a->id, {"C 5", "B 5"}},
        {"from B", b->id, {"C 5", "A 5"}},
        {"from C", c->id, {"B 5", "A 5"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gServer->send(MSG_DISPLAY_CLOSING, ID_ALL, row.sender, nullptr);
        EXPECT_EQ(take(), row.expected);
    }
}

TEST_F(ServerTest, ObjectSendUsesItsOwnIdAsSender)
{
    Probe* a = add("A");
    add("B");
    // The object's send fills in its own id as sender, so only B hears the start, journaled as 10.
    a->send(MSG_START, ID_ALL, nullptr);
    EXPECT_EQ(take(), (Journal{"B 10"}));
}

TEST_F(ServerTest, SendHandsTheDataPointerOnUncopied)
{
    Probe* a = add("A");
    unsigned char value = 17;
    gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
    // Send passes the caller's pointer itself; compare post, which copies.
    EXPECT_EQ(a->lastData, &value);
}

TEST_F(ServerTest, TargetedSendReachesOneObjectOrNobody)
{
    Probe* a = add("A");
    add("B");
    Probe* c = add("C");
    const struct {
        const char* name;
        int target;
        Journal expected;
    } rows[] = {
        {"oldest", a->id, {"A 12"}},
        {"newest", c->id, {"C 12"}},
        {"unknown id is dropped", 4242, {}},
        {"fixed id nobody holds", ID_SYSTEM, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A target that no registered object holds reaches nobody and raises no error.
        gServer->send(MSG_PAUSE, row.target, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.expected);
    }
}

TEST_F(ServerTest, IdsAndRegistration)
{
    // newId hands out ids consecutively from ID_FIRST_DYNAMIC, and each call uses one up, so D
    // gets the third.
    EXPECT_EQ(gServer->newId(), ID_FIRST_DYNAMIC);
    EXPECT_EQ(gServer->newId(), ID_FIRST_DYNAMIC + 1);
    Probe* dynamic = add("D");
    EXPECT_EQ(dynamic->id, ID_FIRST_DYNAMIC + 2);
    EXPECT_EQ(gServer->findObject(ID_FIRST_DYNAMIC + 2), dynamic);
    EXPECT_EQ(gServer->findObject(ID_FIRST_DYNAMIC), nullptr);

    Probe* first = add("first", ID_SYSTEM);
    Probe* twin = new Probe(ID_SYSTEM, "twin", journal);
    // A second object with a fixed id that is already held is refused and left unlinked, still
    // owned by the test.
    EXPECT_FALSE(gServer->registerObject(twin));
    EXPECT_EQ(twin->list, nullptr);
    EXPECT_EQ(gServer->findObject(ID_SYSTEM), first);
    delete twin;
    // Registering an object that is already in the server fails as well.
    EXPECT_FALSE(gServer->registerObject(first)) << "registered twice";

    delete first;   // destroying an object unregisters it
    EXPECT_EQ(gServer->findObject(ID_SYSTEM), nullptr);
    gServer->send(MSG_STOP, ID_ALL, ID_SYSTEM, nullptr);
    // Both deletions journal before the broadcast, and with first gone only D hears the stop,
    // journaled as 11.
    EXPECT_EQ(take(), (Journal{"~twin", "~first", "D 11"}));
}

TEST_F(ServerTest, PostedDataIsCopied)
{
    Probe* a = add("A");
    a->captureSize = 4;
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // Post copies the four bytes at the call, so the later overwrite never reaches A, and nothing
    // is delivered yet.
    gServer->post(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, buffer, sizeof buffer);
    memcpy(buffer, "wxyz", 4);
    EXPECT_TRUE(take().empty()) << "delivered before the update";
    float seconds = 0.0f;
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
    // The flushed post (9) is delivered before the update (1) that flushed it.
    EXPECT_EQ(take(), (Journal{"A 9", "A 1"}));
    EXPECT_EQ(a->lastBytes, "abcd");
}

TEST_F(ServerTest, PostOfSizeZeroDeliversNullData)
{
    Probe* a = add("A");
    int ignored = 5;
    const struct {
        const char* name;
        const void* data;
    } rows[] = {{"null data", nullptr}, {"data given", &ignored}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Preset to a non-null pointer so the check sees delivery overwrite it.
        a->lastData = &ignored;
        // A size of 0 delivers null data even when a pointer is given.
        gServer->post(MSG_QUIT, a->id, ID_DISPLAY, row.data, 0);
        // An update aimed at ID_SERVER flushes the queue without any object receiving the update
        // itself.
        gServer->send(MSG_UPDATE, ID_SERVER, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), (Journal{"A 3"}));
        EXPECT_EQ(a->lastData, nullptr);
    }
}

TEST_F(ServerTest, PostsWaitForTheUpdateBroadcast)
{
    add("A");
    Probe* b = add("B");
    float seconds = 0.5f;
    // Only an update to ID_SERVER or ID_ALL from a sender other than ID_SERVER flushes the queue;
    // renders, an update to one object and the server's own update broadcast leave the post
    // waiting.
    const struct {
        const char* name;
        int code;
        int target;
        int sender;
        Journal expected;
    } rows[] = {
        {"render broadcast", MSG_RENDER, ID_ALL, ID_SYSTEM, {"B 2", "A 2"}},
        {"update to one object", MSG_UPDATE, b->id, ID_SYSTEM, {"B 1"}},
        {"update broadcast from the server", MSG_UPDATE, ID_ALL, ID_SERVER, {"B 1", "A 1"}},
        {"render to the server", MSG_RENDER, ID_SERVER, ID_SYSTEM, {}},
        {"update to the server flushes alone", MSG_UPDATE, ID_SERVER, ID_SYSTEM, {"A 3"}},
        {"update broadcast flushes first", MSG_UPDATE, ID_ALL, ID_SYSTEM, {"A 3", "B 1", "A 1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // B is the sender, so the flushed quit reaches only A, as "A 3".
        gServer->post(MSG_QUIT, ID_ALL, b->id, nullptr, 0);
        gServer->send(row.code, row.target, row.sender, &seconds);
        EXPECT_EQ(take(), row.expected);
        // Whatever is still queued goes now, so the next row starts empty.
        gServer->send(MSG_UPDATE, ID_SERVER, ID_SYSTEM, nullptr);
        take();
    }
}

TEST_F(ServerTest, PostsArriveInPostingOrderBeforeTheUpdate)
{
    Probe* a = add("A");
    add("B");
    // A's own post names A as sender, so only B gets the pause; posts go out in the order they
    // were made, all before the update.
    a->post(MSG_PAUSE, ID_ALL, nullptr, 0);
    gServer->post(MSG_RESUME, a->id, ID_SYSTEM, nullptr, 0);
    gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, nullptr, 0);
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
    EXPECT_EQ(take(), (Journal{"B 12", "A 13", "B 3", "A 3", "B 1", "A 1"}));
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
    // A flush empties the queue, so the second update delivers nothing that was posted.
    EXPECT_EQ(take(), (Journal{"B 1", "A 1"})) << "posts delivered twice";
}

TEST_F(ServerTest, HandlerAnsweringFalseIsDeletedAndOthersStillServed)
{
    const struct {
        const char* name;
        std::function<void(Probe* b)> deliver;
        Journal expected;
    } rows[] = {
        {"broadcast", [](Probe*) { gServer->send(MSG_PAUSE, ID_ALL, ID_SYSTEM, nullptr); },
         {"C 12", "B 12", "~B", "A 12"}},
        {"targeted", [](Probe* b) { gServer->send(MSG_PAUSE, b->id, ID_SYSTEM, nullptr); }, {"B 12", "~B"}},
        {"posted", [](Probe* b) {
             gServer->post(MSG_PAUSE, b->id, ID_SYSTEM, nullptr, 0);
             gServer->send(MSG_UPDATE, ID_SERVER, ID_SYSTEM, nullptr);
         }, {"B 12", "~B"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Probe* a = add("A");
        Probe* b = add("B");
        Probe* c = add("C");
        const int bId = b->id;
        // Answering false gets B deleted right after its handler returns, as "~B" follows "B 12",
        // while a broadcast goes on to A.
        b->action = [](Probe&, const VxMessage&) { return false; };
        row.deliver(b);
        EXPECT_EQ(take(), row.expected);
        EXPECT_EQ(gServer->findObject(bId), nullptr);
        // B is gone from later broadcasts too.
        gServer->send(MSG_RESUME, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), (Journal{"C 13", "A 13"}));
        // Deleting a and c here lets the next row start with three fresh objects; their journal
        // entries are discarded by the take that follows.
        delete a;
        delete c;
        take();
    }
}

TEST_F(ServerTest, HandlersMaySendPostRegisterAndDeleteDuringABroadcast)
{
    struct Row {
        const char* name;
        // Sets up the actions of A, B, C (registered in that order).
        std::function<void(ServerTest& test, Probe* a, Probe* b, Probe* c)> arrange;
        Journal expected;
        Journal afterwards;   // a second broadcast
    };
    const Row rows[] = {
        {"nested broadcast from B",
         [](ServerTest&, Probe*, Probe* b, Probe*) {
             // B's resume, sent in the middle of the pause broadcast, reaches C and A in full
             // before the pause moves on to A.
             b->action = [](Probe& self, const VxMessage& message) {
                 if (message.code == MSG_PAUSE) {
                     self.send(MSG_RESUME, ID_ALL, nullptr);
                 }
                 return true;
             };
         },
         {"C 12", "B 12", "C 13", "A 13", "A 12"},
         {"C 12", "B 12", "C 13", "A 13", "A 12"}},
        {"C registers D, which waits for the next broadcast",
         [](ServerTest& test, Probe*, Probe*, Probe* c) {
             // D, registered mid-walk, misses this broadcast and leads the next one as the newest
             // object.
             c->action = [&test](Probe& self, const VxMessage&) {
                 if (self.calls == 1) {
                     test.add("D");
                 }
                 return true;
             };
         },
         {"C 12", "B 12", "A 12"},
         {"D 12", "C 12", "B 12", "A 12"}},
        {"C deletes B, next in the walk",
         [](ServerTest&, Probe*, Probe* b, Probe* c) {
             // B, deleted just before its turn, is skipped and the walk goes on to A.
             c->action = [b](Probe& self, const VxMessage&) {
                 if (self.calls == 1) {
                     delete b;
                 }
                 return true;
             };
         },
         {"C 12", "~B", "A 12"},
         {"C 12", "A 12"}},
        {"B deletes C, already served",
         [](ServerTest&, Probe*, Probe* b, Probe* c) {
             // C was already served, so deleting it leaves the rest of the walk unchanged; the
             // next broadcast lacks C.
             b->action = [c](Probe& self, const VxMessage&) {
                 if (self.calls == 1) {
                     delete c;
                 }
                 return true;
             };
         },
         {"C 12", "B 12", "~C", "A 12"},
         {"B 12", "A 12"}},
        {"B deletes A and answers false",
         [](ServerTest&, Probe* a, Probe* b, Probe*) {
             // A, the only object left to serve, is deleted, and B is then deleted for answering
             // false, so the walk ends.
             b->action = [a](Probe&, const VxMessage&) {
                 delete a;
                 return false;
             };
         },
         {"C 12", "B 12", "~A", "~B"},
         {"C 12"}},
        {"B posts, delivered with the next update",
         [](ServerTest&, Probe*, Probe* b, Probe*) {
             // Posted only on B's first call; B is the sender, so the flush after the second
             // broadcast reaches C and A.
             b->action = [](Probe& self, const VxMessage& message) {
                 if (message.code == MSG_PAUSE && self.calls == 1) {
                     self.post(MSG_QUIT, ID_ALL, nullptr, 0);
                 }
                 return true;
             };
         },
         {"C 12", "B 12", "A 12"},
         {"C 12", "B 12", "A 12", "C 3", "A 3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Probe* a = add("A");
        Probe* b = add("B");
        Probe* c = add("C");
        row.arrange(*this, a, b, c);
        gServer->send(MSG_PAUSE, ID_ALL, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.expected);
        gServer->send(MSG_PAUSE, ID_ALL, ID_SYSTEM, nullptr);
        gServer->send(MSG_UPDATE, ID_SERVER, ID_SYSTEM, nullptr);
        EXPECT_EQ(take(), row.afterwards);
        // Drop this row's objects.
        destroyEngine();
        ASSERT_TRUE(createServer());
        take();
    }
}

TEST_F(ServerTest, PostsMadeDuringAFlushGoInTheSameFlush)
{
    Probe* a = add("A");
    add("B");
    a->action = [](Probe& self, const VxMessage& message) {
        if (message.code == MSG_PAUSE) {
            // Posted while the flush is running, so it is delivered in the same flush, to B only,
            // before the update broadcast.
            self.post(MSG_RESUME, ID_ALL, nullptr, 0);
        }
        return true;
    };
    gServer->post(MSG_PAUSE, a->id, ID_SYSTEM, nullptr, 0);
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
    EXPECT_EQ(take(), (Journal{"A 12", "B 13", "B 1", "A 1"}));
}

TEST_F(ServerTest, NestedUpdateBroadcastDuringAFlushDeliversEachPostOnce)
{
    Probe* a = add("A");
    add("B");
    a->action = [](Probe& self, const VxMessage& message) {
        if (message.code == MSG_PAUSE) {
            // A broadcasts an update from its own id, so the nested one flushes the remaining
            // posts and reaches only B; the outer flush then finds the queue empty.
            self.send(MSG_UPDATE, ID_ALL, nullptr);
        }
        return true;
    };
    char payload[3][8] = {"first", "second", "third"};
    gServer->post(MSG_PAUSE, a->id, ID_SYSTEM, payload[0], sizeof payload[0]);
    gServer->post(MSG_MUSIC_SYNC, ID_ALL, ID_SYSTEM, payload[1], sizeof payload[1]);
    gServer->post(MSG_QUIT, ID_ALL, ID_SYSTEM, payload[2], sizeof payload[2]);
    gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, nullptr);
    // A's handler broadcasts an update while the first post is delivered:
    // the nested flush takes the other two, then the nested update reaches B.
    EXPECT_EQ(take(), (Journal{"A 12", "B 9", "A 9", "B 3", "A 3", "B 1", "B 1", "A 1"}));
}

TEST_F(ServerTest, DestroyingTheServerDeletesObjectsNewestFirstAndDropsPosts)
{
    add("A");
    add("B");
    char data[16] = "undelivered";
    // Posted but never flushed; destroyEngine discards it, deletes B before A and clears gServer.
    gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, data, sizeof data);
    destroyEngine();
    EXPECT_EQ(gServer, nullptr);
    EXPECT_EQ(take(), (Journal{"~B", "~A"}));
}

} // namespace
