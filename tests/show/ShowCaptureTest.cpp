// The whole show captured offline at a low frame rate and checked as a
// viewer would: the script arrives in order and on time, the show ends by
// its last command, and each scene can be seen while it is on.

#include "support/VxTestSupport.h"
#include "platform/audio/VxModuleRenderer.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Must match the rate the capture was made at; it is also passed to xmsync as --fps and used to
// turn audio frames into video frames.
constexpr int FPS = 10;
constexpr uint64_t AUDIO_RATE = 44100;

struct Rgb {
    int r, g, b;
};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GREEN{56, 204, 56};
constexpr Rgb DARK_GREEN{0, 104, 56};
constexpr Rgb ORANGE{255, 134, 5};
constexpr Rgb WHITE{255, 255, 255};

// Compares the first three bytes only, so it serves for RGB and RGBA pixels alike.
bool near(const uint8_t* pixel, Rgb colour, int tolerance)
{
    return std::abs(pixel[0] - colour.r) <= tolerance && std::abs(pixel[1] - colour.g) <= tolerance &&
           std::abs(pixel[2] - colour.b) <= tolerance;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;   // top row first
    // Assumes three bytes a pixel, so it is only for images read by readPng; RGBA images are
    // indexed by hand with a stride of four.
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    size_t count(Rgb colour, int tolerance) const
    {
        size_t n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            n += near(&rgb[i], colour, tolerance) ? 1 : 0;
        }
        return n;
    }
    // Pixels of a scene's colour that a viewer can tell from the background.
    size_t countOwn(Rgb colour, int tolerance, Rgb background) const
    {
        size_t n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            // The background test keeps a fixed tolerance of 12 whatever tolerance the scene's
            // colour is given.
            n += (near(&rgb[i], colour, tolerance) && !near(&rgb[i], background, 12)) ? 1 : 0;
        }
        return n;
    }
};

// Any 8-bit PNG as RGB (alpha dropped: the pictures checked are opaque).
bool readPng(const std::string& path, Image& image)
{
    return vxTestReadPngRgb(path, image.width, image.height, image.rgb);
}

struct Sync {
    uint64_t frame;
    double seconds;
    unsigned command;
};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing file yields an empty string, which callers such as atoi then read as 0.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int runTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& output)
{
    VxChildProcess process;
    if (!process.start(program, arguments, output)) {
        // -1 means the child could not be started; otherwise the child's own exit status is
        // returned.
        return -1;
    }
    return process.finish();
}

// What the script has switched on at a frame, as the driver reads it.
struct ShowState {
    // on toggles with each scene command, and since holds the frame of its last toggle, which
    // settled measures its wait from.
    bool on[32] = {};
    uint64_t since[32] = {};
    Rgb clear = BLACK;

    void apply(unsigned command, uint64_t frame)
    {
        static const int sceneColour[32] = {
            //  0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
            -1,  0, -1, -1, -1, -1, -1,  1, -1, -1,  2, -1, -1, -1, -1,  2,
            // 16  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31
             3,  2, -1, -1, -1, -1, -1, -1,  2, -1, -1, -1, -1, -1, -1, -1};
        static const bool isScene[32] = {
            false, true, false, true, true, true, true, true, false, false, true, false, true, false, false, true,
            true, true, false, true, true, true, true, false, true, true, false, false, false, true, true, false};
        static const Rgb colours[] = {BLACK, GREEN, DARK_GREEN, ORANGE};
        // Commands 26 and 27 only recolour the background; they are not scenes and never toggle.
        if (command == 26) {
            clear = DARK_GREEN;
        } else if (command == 27) {
            clear = ORANGE;
        } else if (command < 32 && isScene[command]) {
            on[command] = !on[command];
            since[command] = frame;
            // Switching a coloured scene on sets the clear colour (command 16 gives ORANGE,
            // command 10 DARK_GREEN); switching it off leaves the colour as it was.
            if (on[command] && sceneColour[command] >= 0) {
                clear = colours[sceneColour[command]];
            }
        }
    }
    // On long enough at this frame to be seen: the prism fades in and the
    // outline grows out of a point; everything else shows at once.
    bool settled(unsigned command, uint64_t frame) const
    {
        // Integer division: the prism waits 10 / 2 = 5 frames and the outline 10 / 3 = 3 frames.
        const uint64_t wait = command == 1 ? FPS / 2 : command == 24 ? FPS / 3 : 0;
        return on[command] && frame >= since[command] + wait;
    }
    bool anySettled(uint64_t frame) const
    {
        // Starts at 1, so command 0, which ends the show, never counts as a scene.
        for (unsigned command = 1; command < 32; ++command) {
            if (settled(command, frame)) {
                return true;
            }
        }
        return false;
    }
};

class ShowCapture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* buildDir = getenv("VX_BUILD_DIR");
        build = buildDir ? buildDir : ".";
        // The capture is made once for all these tests, by
        // the show_capture fixture of ctest (show_capture.sh).
        out = build + "/show-capture";
        // Since a missing status file reads as 0, the first test also checks that the file exists.
        captureStatus = atoi(readFile(out + "/capture.status").c_str());

        std::istringstream log(readFile(out + "/syncs.tsv"));
        std::string line;
        while (std::getline(log, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            Sync sync{};
            std::istringstream fields(line);
            fields >> sync.frame >> sync.seconds >> sync.command;
            syncs.push_back(sync);
        }
        // Frames must be numbered without gaps from 0: frameCount is the first index whose PNG is
        // missing, and any frames after a gap are not seen.
        for (uint64_t frame = 0;; ++frame) {
            char name[32];
            snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
            if (!std::filesystem::exists(out + name)) {
                frameCount = frame;
                break;
            }
        }
    }

    static bool readFrame(uint64_t frame, Image& image)
    {
        char name[32];
        snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
        return readPng(out + name, image);
    }

    static std::string build;
    static std::string out;
    static int captureStatus;
    static std::vector<Sync> syncs;
    static uint64_t frameCount;
};

std::string ShowCapture::build;
std::string ShowCapture::out;
// Stays -1 only until SetUpTestSuite runs.
int ShowCapture::captureStatus = -1;
std::vector<Sync> ShowCapture::syncs;
uint64_t ShowCapture::frameCount = 0;

TEST_F(ShowCapture, EndsByItsLastCommandWithExitCodeZero)
{
    EXPECT_TRUE(std::filesystem::exists(out + "/capture.status")) << "the capture did not run";
    EXPECT_EQ(captureStatus, 0) << readFile(out + "/capture.log");
    ASSERT_FALSE(syncs.empty());
    EXPECT_EQ(syncs.back().command, 0u) << "the show ends by command 0";
    // The frame count is one past the frame in which command 0 arrived, so nothing is captured
    // after it.
    EXPECT_EQ(frameCount, syncs.back().frame + 1) << "the frame in which command 0 arrives is the last";
    EXPECT_EQ(std::count_if(syncs.begin(), syncs.end(), [](const Sync& s) { return s.command == 0; }), 1);
}

TEST_F(ShowCapture, SyncLogHoldsTheScriptListingInOrder)
{
    // Made here alone: the other tests of this suite run at the same time in
    // processes of their own and must not rewrite it while it is read.
    const std::string listed = out + "/xmsync-listing.txt";
    ASSERT_EQ(runTool(build + "/tools/xmsync", {"xmsync", "--fps", std::to_string(FPS), build + "/data/music.xm"},
                      listed), 0);
    std::istringstream listing(readFile(listed));
    std::vector<std::pair<uint64_t, unsigned>> script;
    std::string line;
    while (std::getline(listing, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        double time = 0;
        unsigned order = 0, pattern = 0, row = 0, channel = 0, value = 0;
        uint64_t sample = 0, frame = 0;
        std::istringstream fields(line);
        // Each listing line holds eight fields; only the video frame and the command value are
        // compared.
        ASSERT_TRUE(fields >> time >> order >> pattern >> row >> channel >> value >> sample >> frame) << line;
        script.emplace_back(frame, value);
    }
    ASSERT_GT(script.size(), 32u);
    // Frame for frame: the frame xmsync names is the one the command reached.
    std::vector<std::pair<uint64_t, unsigned>> logged;
    for (const Sync& sync : syncs) {
        logged.emplace_back(sync.frame, sync.command);
    }
    // Compares the whole sequence, so a missing, extra or reordered command fails as surely as a
    // wrong frame.
    EXPECT_EQ(logged, script);
}

TEST_F(ShowCapture, EachCommandLandsInTheFirstFrameAtOrAfterItsRow)
{
    const std::string bytes = readFile(build + "/data/music.xm");
    VxModuleRenderer renderer;
    ASSERT_TRUE(renderer.load(bytes.data(), bytes.size()));
    std::vector<int16_t> audio;
    std::vector<VxSyncEvent> rows;
    ASSERT_TRUE(renderer.renderWhole(audio, &rows));
    ASSERT_EQ(rows.size(), syncs.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i) + " (" + std::to_string(rows[i].value) + ")");
        // Frame k shows time k / FPS: the first k with k * rate >= row frame * FPS.
        const uint64_t expected = (rows[i].frame * FPS + AUDIO_RATE - 1) / AUDIO_RATE;
        EXPECT_EQ(syncs[i].command, rows[i].value);
        EXPECT_EQ(syncs[i].frame, expected);
        EXPECT_NEAR(syncs[i].seconds, static_cast<double>(syncs[i].frame) / FPS, 0.0005);
    }
}

// A picture laid into a rectangle of the frame (unit screen square).
struct Placement {
    // Ties the picture to the scene command under which it is checked; commands 12 and 19 to 29
    // each place two pictures.
    unsigned command;
    const char* file;
    // Left and top edges and size, all as fractions of the frame's width and height.
    float x, y, width, height;
};

const Placement PLACEMENTS[] = {
    {5, "quenvar", 0.2f, 0.4f, 0.6f, 0.2f},
    {6, "presents", 0.2f, 0.4f, 0.6f, 0.2f},
    {12, "demoname1", 0.2f, 0.3f, 0.6f, 0.2f},
    {12, "demoname2", 0.2f, 0.5f, 0.6f, 0.2f},
    {19, "fennoch", 0.0f, 0.2f, 0.4f, 0.8f},
    {19, "fennochtext", 0.4f, 0.6f, 0.6f, 0.4f},
    {20, "umbrast", 0.0f, 0.2f, 0.4f, 0.8f},
    {20, "umbrasttext", 0.4f, 0.6f, 0.6f, 0.4f},
    {21, "keltrix", 0.0f, 0.2f, 0.4f, 0.8f},
    {21, "keltrixtext", 0.4f, 0.6f, 0.6f, 0.4f},
    {22, "sovane", 0.0f, 0.2f, 0.4f, 0.8f},
    {22, "sovanetext", 0.4f, 0.6f, 0.6f, 0.4f},
    {25, "dorvash", 0.0f, 0.2f, 0.4f, 0.8f},
    {25, "dorvashtext", 0.4f, 0.6f, 0.6f, 0.4f},
    {29, "pelgrun", 0.0f, 0.2f, 0.4f, 0.8f},
    {29, "pelgruntext", 0.4f, 0.6f, 0.6f, 0.4f},
};

// Any 8-bit PNG as RGBA.
bool readPngRgba(const std::string& path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // RGBA with a row stride of 0 below, so rows are packed four bytes a pixel with no padding.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// How much of a picture's opaque part unlike the background the frame shows
// where it is placed: the share of grid samples that match, 0 to 1.
double shownShare(const Image& frame, const Image& rgba, const Placement& place, Rgb background)
{
    int matches = 0, samples = 0;
    // Samples the centres of a 32 by 32 grid over the picture; the first sample lies at u = 0.5 /
    // 32.
    for (int gy = 0; gy < 32; ++gy) {
        for (int gx = 0; gx < 32; ++gx) {
            const float u = (gx + 0.5f) / 32.0f;
            const float v = (gy + 0.5f) / 32.0f;
            const uint8_t* p = &rgba.rgb[(static_cast<size_t>(v * rgba.height) * rgba.width +
                                          static_cast<size_t>(u * rgba.width)) * 4];
            // Skips nearly transparent pixels and those that match the background, so only parts a
            // viewer could tell apart are counted.
            if (p[3] < 250 || near(p, background, 12)) {
                continue;
            }
            const int x = static_cast<int>((place.x + u * place.width) * frame.width);
            const int y = static_cast<int>((place.y + v * place.height) * frame.height);
            matches += near(frame.at(x, y), Rgb{p[0], p[1], p[2]}, 48) ? 1 : 0;
            ++samples;
        }
    }
    // A picture with no countable samples gives 0 and so fails the 0.6 check.
    return samples ? static_cast<double>(matches) / samples : 0.0;
}

// Pixels of each ring's colour within its ring's distance from the centre of
// the lock, in units of the ring pictures (0.5 is a picture's edge).
void countRings(const Image& frame, const Rgb colours[4], Rgb background, const double inner[4],
                const double outer[4], size_t counts[4])
{
    std::fill(counts, counts + 4, 0);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double ux = (x + 0.5) / frame.width - 0.5;
            const double uy = (y + 0.5) / frame.height - 0.5;
            // Dividing by 0.4 puts a picture's edge, 0.5 in ring units, at 0.2 of the frame from
            // its centre; ux and uy are fractions of width and height taken separately.
            const double r = std::sqrt(ux * ux + uy * uy) / 0.4;
            for (int ring = 0; ring < 4; ++ring) {
                // Where ring ranges overlap, one pixel can count for more than one ring.
                if (r >= inner[ring] && r <= outer[ring] && near(frame.at(x, y), colours[ring], 24) &&
                    !near(frame.at(x, y), background, 12)) {
                    ++counts[ring];
                }
            }
        }
    }
}

// Each ring picture's opaque part lies between two distances from its centre.
bool ringExtent(const Image& rgba, double& inner, double& outer)
{
    inner = 1.0;
    outer = 0.0;
    for (int y = 0; y < rgba.height; ++y) {
        for (int x = 0; x < rgba.width; ++x) {
            // Alpha below 200 is treated as transparent here, unlike the 250 shownShare uses.
            if (rgba.rgb[(static_cast<size_t>(y) * rgba.width + x) * 4 + 3] < 200) {
                continue;
            }
            const double r = std::hypot(x + 0.5 - rgba.width / 2.0, y + 0.5 - rgba.height / 2.0) / rgba.width;
            inner = std::min(inner, r);
            outer = std::max(outer, r);
        }
    }
    // False when no pixel is opaque (inner stays 1, outer 0) or all opaque pixels lie at one
    // distance.
    return outer > inner;
}

TEST_F(ShowCapture, EverySceneShowsPixelsOfItsOwnInEveryFrameWhileItIsOn)
{
    ASSERT_GT(frameCount, 0u);
    const std::string data = build + "/data/";
    Image wrong, iwin;
    ASSERT_TRUE(readPng(data + "wrong.png", wrong));
    ASSERT_TRUE(readPng(data + "iwin.png", iwin));
    static const char* const flashFiles[] = {"arrows", "beer", "cccp", "dollar", "flower", "france", "gear",
        "hash", "japan", "moon", "mouse", "slashdot", "smiley1", "smiley2", "smiley3", "splat", "star", "sun",
        "wheel"};
    std::vector<Image> flash(std::size(flashFiles));
    for (size_t i = 0; i < flash.size(); ++i) {
        ASSERT_TRUE(readPng(data + flashFiles[i] + ".png", flash[i])) << flashFiles[i];
    }
    std::vector<Image> placed(std::size(PLACEMENTS));
    for (size_t i = 0; i < placed.size(); ++i) {
        ASSERT_TRUE(readPngRgba(data + PLACEMENTS[i].file + ".png", placed[i])) << PLACEMENTS[i].file;
    }
    double ringInner[4], ringOuter[4];
    for (int i = 0; i < 4; ++i) {
        Image ring;
        ASSERT_TRUE(readPngRgba(data + "lock" + std::to_string(i + 1) + ".png", ring));
        ASSERT_TRUE(ringExtent(ring, ringInner[i], ringOuter[i]));
    }
    // A full-screen picture is stretched over the frame: sample both on a grid.
    auto showsPicture = [](const Image& frame, const Image& picture) {
        int matches = 0, samples = 0;
        for (int gy = 0; gy < 12; ++gy) {
            for (int gx = 0; gx < 16; ++gx) {
                // Sample points are the centres of a 16 by 12 grid over the frame, mapped in
                // proportion onto the picture and clamped to its last row and column.
                const int x = (gx * 2 + 1) * frame.width / 32;
                const int y = (gy * 2 + 1) * frame.height / 24;
                const int u = std::min(picture.width - 1, x * picture.width / frame.width);
                const int v = std::min(picture.height - 1, y * picture.height / frame.height);
                const uint8_t* p = picture.at(u, v);
                matches += near(frame.at(x, y), Rgb{p[0], p[1], p[2]}, 48) ? 1 : 0;
                ++samples;
            }
        }
        // At least 80% must match: of 192 samples, 154 or more.
        return matches * 10 >= samples * 8;
    };

    ShowState state;
    size_t next = 0;
    int checked[32] = {};
    bool switchedOn[32] = {};
    int uniformFrames = 0;
    Image frame;
    Image previous;
    for (uint64_t k = 0; k < frameCount; ++k) {
        // Applies every command logged at or before frame k before frame k is checked, since a
        // command takes effect in the frame it is logged for.
        while (next < syncs.size() && syncs[next].frame <= k) {
            state.apply(syncs[next].command, syncs[next].frame);
            // Records any scene that was on at some point, so the final loop can demand that it
            // was checked.
            if (syncs[next].command < 32 && state.on[syncs[next].command]) {
                switchedOn[syncs[next].command] = true;
            }
            ++next;
        }
        ASSERT_TRUE(readFrame(k, frame)) << "frame " << k;
        SCOPED_TRACE("frame " + std::to_string(k));
        const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
        const int fullScreen = int(state.on[3]) + int(state.on[4]) + int(state.on[30]);
        // Only a single full-screen picture is checked; with two or more on at once, none of them
        // is.
        if (fullScreen == 1) {
            if (state.on[3]) {
                EXPECT_TRUE(showsPicture(frame, wrong)) << "the full-screen picture 'wrong' covers the frame";
                ++checked[3];
            } else if (state.on[4]) {
                EXPECT_TRUE(showsPicture(frame, iwin)) << "the full-screen picture 'iwin' covers the frame";
                ++checked[4];
            } else {
                const bool shown = std::any_of(flash.begin(), flash.end(),
                                               [&](const Image& picture) { return showsPicture(frame, picture); });
                EXPECT_TRUE(shown) << "one of the flash pictures covers the frame";
                ++checked[30];
            }
        }
        if (fullScreen == 0) {
            // The prism's additive planes lie over the whole frame while the
            // viewer is inside it; any other scene leaves its clear colour seen.
            if (state.anySettled(k) && !state.on[1]) {
                // The clear colour must cover at least 1 pixel in 400.
                EXPECT_GE(frame.count(state.clear, 12), pixels / 400) << "the scene's clear colour shows";
            }
            if (state.settled(1, k)) {
                // Everything not in the clear colour counts as the prism's planes; at least 1
                // pixel in 100 must be lit.
                const size_t lit = pixels - frame.count(state.clear, 12);
                EXPECT_GE(lit, pixels / 100) << "the prism's planes are seen";
                ++checked[1];
            }
            if (state.settled(7, k)) {
                size_t blob = 0;
                for (size_t i = 0; i < frame.rgb.size(); i += 3) {
                    // A blob pixel has a red byte below 40 and is not close to the clear colour.
                    blob += (frame.rgb[i] < 40 && !near(&frame.rgb[i], state.clear, 24)) ? 1 : 0;
                }
                EXPECT_GE(blob, 500u) << "the blobs stand out from their background";
                ++checked[7];
            }
            if (state.settled(10, k)) {
                EXPECT_GE(frame.countOwn(WHITE, 24, state.clear), 200u) << "the word cubes are white";
                EXPECT_GE(frame.countOwn(ORANGE, 24, state.clear), 200u) << "the current word is orange";
                ++checked[10];
            }
            if (state.settled(15, k)) {
                EXPECT_GE(frame.countOwn(ORANGE, 40, state.clear), 100u) << "the stars are orange, unlike their background";
                ++checked[15];
            }
            if (state.settled(16, k)) {
                EXPECT_GE(frame.countOwn(DARK_GREEN, 12, state.clear), pixels / 50) << "the emblem is dark green";
                EXPECT_GE(frame.count(ORANGE, 12), pixels / 50) << "on orange";
                ++checked[16];
            }
            if (state.settled(17, k)) {
                static const Rgb ringColours[4] = {ORANGE, GREEN, ORANGE, GREEN};
                size_t counts[4];
                countRings(frame, ringColours, state.clear, ringInner, ringOuter, counts);
                for (int ring = 0; ring < 4; ++ring) {
                    EXPECT_GE(counts[ring], 200u) << "lock ring " << ring << " is seen";
                }
                // The movement check needs an earlier frame of the same width and skips the
                // scene's first frame, where previous still shows what came before.
                if (previous.width == frame.width && state.since[17] < k) {
                    size_t moved = 0;
                    for (size_t i = 0; i < frame.rgb.size(); ++i) {
                        moved += frame.rgb[i] != previous.rgb[i] ? 1 : 0;
                    }
                    EXPECT_GE(moved, 100u) << "the lock moves";
                }
                ++checked[17];
            }
            if (state.settled(24, k)) {
                EXPECT_GE(frame.countOwn(WHITE, 24, state.clear), 50u) << "the outline is drawn in white";
                ++checked[24];
            }
            for (size_t i = 0; i < std::size(PLACEMENTS); ++i) {
                const Placement& place = PLACEMENTS[i];
                if (state.settled(place.command, k)) {
                    EXPECT_GE(shownShare(frame, placed[i], place, state.clear), 0.6) << "the picture '" << place.file << "' is seen";
                    // Each placed picture counts toward its command, so a scene with two pictures
                    // counts twice a frame.
                    ++checked[place.command];
                }
            }
        }
        // A frame is uniform when every pixel is within 4 of its top-left pixel.
        if (state.anySettled(k) && frame.count(Rgb{frame.rgb[0], frame.rgb[1], frame.rgb[2]}, 4) == frame.rgb.size() / 3) {
            ++uniformFrames;
            ADD_FAILURE() << "the frame is a single colour while a scene is on";
        }
        // Keeps this frame as the previous one; frame is read again at the top of the next pass.
        std::swap(previous, frame);
    }
    EXPECT_EQ(uniformFrames, 0);
    // Every scene of the running order was looked at.
    for (unsigned scene = 1; scene < 32; ++scene) {
        // Every command that apply treats as a scene has a branch above that counts it, so a scene
        // switched on only during frames where it never settled, or never alone on screen, fails
        // here.
        if (switchedOn[scene]) {
            EXPECT_GT(checked[scene], 0) << "scene " << scene << " was never checked while it was on";
        }
    }
}

} // namespace
