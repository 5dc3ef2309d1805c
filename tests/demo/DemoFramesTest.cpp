// Reference frames: every scene and every change command drawn by the real
// driver with the show's own pictures at 640 by 480, at fixed times, and
// compared with the pictures kept in tests/demo/frames. A case is a short
// script; each of its shots is scaled down to 160 by 120 (the mean of each
// 4 by 4 block) and the shots of a case are kept side by side in one PNG.
//
// After a change to the picture that was looked at and meant, remake them:
//     VX_UPDATE_FRAMES=1 ctest --test-dir build-sanitize -R DemoFrames

#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "Demo/DemoRandom.h"
#include "engine/display/VxDisplay.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/VxRootStorage.h"
#include "support/VxTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int SCALE = 4;
constexpr int SHOT_WIDTH = TEST_WIDTH / SCALE;
constexpr int SHOT_HEIGHT = TEST_HEIGHT / SCALE;
constexpr int COLUMNS = 4;
// Largest difference of one channel of one scaled-down pixel that passes.
// The software rasteriser draws the same frame the same way every time; this
// leaves room only for a few edge pixels rounded differently by another
// build of the same code.
constexpr int TOLERANCE = 24;
// Updates come in steps no longer than a slow frame's.
constexpr float STEP_SECONDS = 0.1f;

// The script of a case, words separated by spaces:
//   N      scene command N, as the music sends it
//   +S     S seconds pass (updates only)
//   shot   the frame is drawn and kept
struct FrameCase {
    const char* name;
    const char* script;
};

const FrameCase SCENES[] = {
    {"prism-fades-in", "1 +0.5 shot +3 shot +4 shot"},
    {"prism-phases", "1 +8 2 +0.3 shot 2 +0.6 shot 2 +0.2 shot 2 +0.4 shot"},
    {"prism-overlays", "1 +8 2 5 shot 5 6 shot 6 12 shot 12 shot"},
    {"prism-on-dark-green", "1 +2 26 +1 shot"},
    {"full-screen-pictures", "3 shot 3 4 shot 4 shot"},
    {"blobs", "7 +0.5 shot 9 +0.25 shot 9 13 +0.25 shot 8 +0.25 shot 14 +0.5 shot 14 9 +0.1 shot 13 shot"},
    {"blobs-under-wrong", "7 +0.3 3 shot 3 shot"},
    {"words", "10 +0.3 shot 11 shot 11 shot 11 shot 11 shot 11 shot 11 shot 11 shot 11 shot 11 shot 11 shot "
              "11 shot 11 shot 11 shot 11 shot 11 +0.2 shot"},
    {"words-under-pictures", "10 +0.3 5 shot 5 19 shot"},
    {"stars", "15 +0.4 shot 18 +0.3 shot 18 18 18 +0.3 shot 18 18 18 18 +0.2 shot"},
    {"quenvar", "16 +0.5 shot +1.3 shot"},
    {"member-cards", "16 +0.2 19 shot 19 20 shot 20 21 shot 21 22 shot 22 25 shot 25 29 shot 29 shot"},
    {"locks", "17 +1 shot +2 shot 23 +0.5 shot +3 shot 23 +2 shot +6 shot"},
    {"locks-with-cards", "17 +1 22 shot 22 25 +1 shot"},
    {"tolvin", "24 +0.5 shot +0.8 shot +0.7 shot +0.75 shot +0.75 shot +0.75 shot +0.75 shot +0.75 shot "
               "+0.75 shot +0.75 shot +0.75 shot +0.75 shot"},
    {"tolvin-stars-colours", "24 +1 15 +1 shot 27 +0.5 shot 18 26 +0.5 shot 27 18 +0.5 shot"},
    {"tolvin-pictures", "24 +1 4 shot 4 29 shot 28 +0.5 shot 29 shot"},
    {"flash", "30 +0.05 shot +0.125 shot +0.125 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot "
              "31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot 31 shot +1 shot"},
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;   // top row first
    uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool readPicture(const std::string& path, Picture& picture)
{
    return vxTestReadPngRgb(path, picture.width, picture.height, picture.rgb);
}

// Written under a temporary name and renamed, so no half-written reference is left.
bool writePicture(const std::string& path, const Picture& picture)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    png.format = PNG_FORMAT_RGB;
    const std::string temporary = path + ".tmp";
    if (!png_image_write_to_file(&png, temporary.c_str(), 0, picture.rgb.data(), 0, nullptr)) {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// The frame just drawn, scaled down to a shot.
void readShot(std::vector<uint8_t>& frame, Picture& shot)
{
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    frame.resize(static_cast<size_t>(TEST_WIDTH) * TEST_HEIGHT * 3);
    glReadPixels(0, 0, TEST_WIDTH, TEST_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    shot.width = SHOT_WIDTH;
    shot.height = SHOT_HEIGHT;
    shot.rgb.assign(static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * 3, 0);
    for (int y = 0; y < SHOT_HEIGHT; ++y) {
        for (int x = 0; x < SHOT_WIDTH; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < SCALE; ++dy) {
                    // The frame's rows come bottom first.
                    const int row = TEST_HEIGHT - 1 - (y * SCALE + dy);
                    for (int dx = 0; dx < SCALE; ++dx) {
                        sum += frame[(static_cast<size_t>(row) * TEST_WIDTH + x * SCALE + dx) * 3 + c];
                    }
                }
                shot.at(x, y)[c] = static_cast<uint8_t>((sum + SCALE * SCALE / 2) / (SCALE * SCALE));
            }
        }
    }
}

// The shots of a case side by side, COLUMNS to a row.
Picture sheetOf(const std::vector<Picture>& shots)
{
    Picture sheet;
    const int count = static_cast<int>(shots.size());
    const int columns = std::min(count, COLUMNS);
    const int rows = (count + COLUMNS - 1) / COLUMNS;
    sheet.width = columns * SHOT_WIDTH;
    sheet.height = rows * SHOT_HEIGHT;
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0);
    for (int i = 0; i < count; ++i) {
        const int left = (i % COLUMNS) * SHOT_WIDTH;
        const int top = (i / COLUMNS) * SHOT_HEIGHT;
        for (int y = 0; y < SHOT_HEIGHT; ++y) {
            std::copy_n(shots[i].at(0, y), SHOT_WIDTH * 3, sheet.at(left, top + y));
        }
    }
    return sheet;
}

struct Comparison {
    int differing = 0;      // pixels beyond the tolerance
    int largest = 0;        // largest channel difference
    int largestX = 0;
    int largestY = 0;
    Picture difference;     // the actual sheet greyed, differing pixels red
};

Comparison compare(const Picture& actual, const Picture& expected)
{
    Comparison result;
    result.difference = actual;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* a = actual.at(x, y);
            const uint8_t* e = expected.at(x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(a[c] - e[c]));
            }
            uint8_t* d = result.difference.at(x, y);
            if (worst > TOLERANCE) {
                ++result.differing;
                d[0] = 255;
                d[1] = 0;
                d[2] = 0;
            } else {
                const uint8_t grey = static_cast<uint8_t>((a[0] + a[1] + a[2]) / 9);
                d[0] = d[1] = d[2] = grey;
            }
            if (worst > result.largest) {
                result.largest = worst;
                result.largestX = x;
                result.largestY = y;
            }
        }
    }
    return result;
}

class DemoFrames : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testOpenGL()) {
            GTEST_SKIP() << "no OpenGL context";
        }
        const char* source = getenv("VX_SOURCE_DIR");
        const char* build = getenv("VX_BUILD_DIR");
        ASSERT_NE(source, nullptr) << "VX_SOURCE_DIR names the source tree";
        ASSERT_NE(build, nullptr) << "VX_BUILD_DIR names the build holding data/";
        references = std::string(source) + "/tests/demo/frames";
        failures = std::string(build) + "/frames-failed";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(build);
        system = testStartEngine();
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(createStorage(nullptr));
        system->display.pictures = &pictures;
        demo = new Demo;
        ASSERT_TRUE(demo->init()) << "the show's pictures are made by the build into " << build << "/data";
    }

    void TearDown() override
    {
        delete demo;
        destroyEngine();
        if (!previous.empty()) {
            std::filesystem::current_path(previous);
        }
    }

    void sync(unsigned value)
    {
        unsigned char byte = static_cast<unsigned char>(value);
        gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &byte);
    }

    void pass(float seconds)
    {
        while (seconds > 0.0f) {
            const float step = std::min(seconds, STEP_SECONDS);
            system->frameTime = step;
            gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &system->frameTime);
            seconds -= step;
        }
    }

    // Plays the script from a show with no scene on and the first layouts of
    // a fixed seed; the shots it takes.
    std::vector<Picture> play(const char* script)
    {
        demo->deleteScenes();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        demoSeedRandom(1);
        std::vector<Picture> shots;
        std::istringstream words(script);
        std::string word;
        while (words >> word) {
            if (word == "shot") {
                gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
                shots.emplace_back();
                readShot(frame, shots.back());
            } else if (word[0] == '+') {
                pass(std::stof(word.substr(1)));
            } else {
                sync(static_cast<unsigned>(std::stoul(word)));
            }
        }
        return shots;
    }

    void check(const FrameCase& c)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Picture> shots = play(c.script);
        ASSERT_FALSE(shots.empty());
        const Picture sheet = sheetOf(shots);
        const std::string reference = references + "/" + c.name + ".png";
        const char* update = getenv("VX_UPDATE_FRAMES");
        if (update && update[0] == '1') {
            std::filesystem::create_directories(references);
            ASSERT_TRUE(writePicture(reference, sheet)) << "cannot write " << reference;
            printf("wrote %s\n", reference.c_str());
            return;
        }
        Picture expected;
        ASSERT_TRUE(readPicture(reference, expected))
            << "no reference " << reference << "; make it with VX_UPDATE_FRAMES=1 (see README)";
        ASSERT_EQ(expected.width, sheet.width) << reference << " holds another number of shots";
        ASSERT_EQ(expected.height, sheet.height) << reference << " holds another number of shots";
        const Comparison result = compare(sheet, expected);
        if (result.differing == 0) {
            return;
        }
        std::filesystem::create_directories(failures);
        const std::string actualPath = failures + "/" + c.name + "-actual.png";
        const std::string differencePath = failures + "/" + c.name + "-difference.png";
        writePicture(actualPath, sheet);
        writePicture(differencePath, result.difference);
        ADD_FAILURE() << c.name << ": " << result.differing << " of " << sheet.width * sheet.height
                      << " pixels differ by more than " << TOLERANCE << " (up to " << result.largest << " in shot "
                      << (result.largestY / SHOT_HEIGHT) * COLUMNS + result.largestX / SHOT_WIDTH + 1 << ")\n"
                      << "  expected:   " << reference << "\n  actual:     " << actualPath
                      << "\n  difference: " << differencePath << " (red where they differ)";
    }

    VxDisplay pictures;
    TestSystem* system = nullptr;
    Demo* demo = nullptr;
    std::vector<uint8_t> frame;
    std::string references;
    std::string failures;
    std::filesystem::path previous;
};

TEST_F(DemoFrames, EverySceneAndChangeLooksAsItsReference)
{
    for (const FrameCase& c : SCENES) {
        check(c);
    }
}

} // namespace
