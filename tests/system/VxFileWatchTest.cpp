// Noticing a saved music file: the ways a tracker saves, and a file still
// being written, on the counter's time.

#include "platform/os/VxOsClock.h"
#include "platform/os/VxOsFileWatch.h"
#include "support/VxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t TICKS_PER_SECOND = 1000;

enum class Save {
    NONE,
    IN_PLACE,       // the file opened, emptied and written
    APPEND,         // more of it written: a save still going on
    RENAME_OVER,    // written under another name, then renamed over it
    REMOVE,
    ACCEPT,         // a reload by hand takes the file as it is
};

struct Step {
    double seconds;     // when this step's poll happens
    Save save;          // done just before it
    bool fires;
};

struct WatchCase {
    const char* name;
    std::vector<Step> steps;
};

class VxFileWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("vx-watch-");
        ASSERT_FALSE(folder.empty());
        vxSetCounter(&counter);
    }
    void TearDown() override
    {
        vxSetCounter(nullptr);
        vxRemoveTree(folder);
    }

    // A save in place is one byte longer than the last: two saves within the
    // file system's time step would otherwise look the same. One renamed over
    // keeps the length: only its inode tells it apart so soon.
    void write(const std::string& path, std::ios::openmode mode, bool grow = true)
    {
        std::ofstream file(path, std::ios::binary | mode);
        length += grow ? 1 : 0;
        file << std::string(length, 'x');
        ASSERT_TRUE(static_cast<bool>(file));
    }
    void save(Save how, VxFileWatch& watch)
    {
        const std::string path = folder + "/music.xm";
        switch (how) {
        case Save::NONE:
            break;
        case Save::IN_PLACE:
            write(path, std::ios::trunc);
            break;
        case Save::APPEND:
            write(path, std::ios::app);
            break;
        case Save::RENAME_OVER:
            write(folder + "/music.xm.part", std::ios::trunc, false);
            ASSERT_EQ(rename((folder + "/music.xm.part").c_str(), path.c_str()), 0);
            break;
        case Save::REMOVE:
            ASSERT_EQ(remove(path.c_str()), 0);
            break;
        case Save::ACCEPT:
            watch.acceptCurrent();
            break;
        }
    }

    std::string folder;
    VxManualCounter counter{TICKS_PER_SECOND};
    size_t length = 0;
};

TEST_F(VxFileWatchTest, ASaveIsTakenOnceWhenItHasHeldStill)
{
    const double settled = VxFileWatch::SETTLE_SECONDS + VxFileWatch::POLL_SECONDS;
    const WatchCase cases[] = {
        {"an untouched file is never taken", {{0.25, Save::NONE, false}, {5.0, Save::NONE, false}}},
        {"a save in place is taken after the moment, once",
         {{0.25, Save::IN_PLACE, false}, {0.5, Save::NONE, false}, {0.75, Save::NONE, true},
          {1.0, Save::NONE, false}, {5.0, Save::NONE, false}}},
        {"a save renamed over the file is taken",
         {{0.25, Save::RENAME_OVER, false}, {0.5, Save::NONE, false}, {0.75, Save::NONE, true}}},
        {"a file still growing waits until it stops",
         {{0.25, Save::IN_PLACE, false}, {0.5, Save::APPEND, false}, {0.75, Save::APPEND, false},
          {1.0, Save::APPEND, false}, {1.25, Save::NONE, false}, {1.5, Save::NONE, true}}},
        {"polls closer than the poll time read nothing",
         {{0.25, Save::IN_PLACE, false}, {0.3, Save::APPEND, false}, {0.55, Save::NONE, false},
          {0.8, Save::NONE, false}, {1.05, Save::NONE, true}}},
        {"a removed file is no change to load; its return is",
         {{0.25, Save::REMOVE, false}, {3.0, Save::NONE, false}, {3.25, Save::IN_PLACE, false},
          {3.25 + settled, Save::NONE, true}}},
        {"a file loaded by hand is not taken again",
         {{0.25, Save::IN_PLACE, false}, {0.3, Save::ACCEPT, false}, {5.0, Save::NONE, false}}},
        {"a second save is taken too",
         {{0.25, Save::IN_PLACE, false}, {0.75, Save::NONE, true}, {1.0, Save::RENAME_OVER, false},
          {1.25, Save::NONE, false}, {1.5, Save::NONE, true}}},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        length = 0;
        counter.set(0);
        write(folder + "/music.xm", std::ios::trunc);
        VxFileWatch watch;
        watch.start((folder + "\\music.xm").c_str());
        ASSERT_TRUE(watch.isWatching());
        for (const Step& step : c.steps) {
            save(step.save, watch);
            counter.set(static_cast<uint64_t>(step.seconds * TICKS_PER_SECOND));
            EXPECT_EQ(watch.poll(), step.fires) << "at " << step.seconds << " s";
        }
    }
}

TEST_F(VxFileWatchTest, AStoppedWatchTakesNothing)
{
    write(folder + "/music.xm", std::ios::trunc);
    VxFileWatch watch;
    watch.start((folder + "/music.xm").c_str());
    watch.stop();
    write(folder + "/music.xm", std::ios::trunc);
    for (int i = 1; i <= 20; ++i) {
        counter.set(static_cast<uint64_t>(i * 0.25 * TICKS_PER_SECOND));
        EXPECT_FALSE(watch.poll());
    }
}

} // namespace
