/*
 * Plays a module through VxModuleRenderer without output, collecting every sync event with its
 * frame and the RMS level of each rendered block, then draws them as one SVG. The scene table sets
 * the rows and the commands that toggle them, the change table attaches further commands to those
 * rows as ticks, and the colour table decides when the clear-colour strip changes. Syncs are
 * walked in the order the renderer delivered them, and a sync of value 0 stops the walk and closes
 * every open bar and the strip at its time. The picture goes to a ".part" file through PartFile
 * and is renamed onto the path only after every write and the close succeed.
 */
#include "XmTimeline.h"

#include "platform/audio/VxModuleRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

// The scenes in the order the driver declares them, and the commands that
// switch each on and off.
struct SceneRow {
    const char* name;
    unsigned command;
};

// Table order is the row order from the top, and each command toggles its scene: the first time it
// arrives the scene switches on, the next time off.
const SceneRow SCENES[] = {
    {"prism", 1},      {"logo", 5},      {"presents", 6},  {"wrong", 3},   {"iwin", 4},
    {"blobs", 7},      {"title", 12},    {"stars", 15},    {"words", 10},  {"quenvar", 16},
    {"locks", 17},     {"tolvin", 24},   {"flash", 30},    {"fennoch", 19}, {"umbrast", 20},
    {"keltrix", 21},   {"sovane", 22},   {"dorvash", 25},  {"pelgrun", 29},
};
constexpr unsigned SCENE_COUNT = sizeof SCENES / sizeof SCENES[0];

// The commands that change a running scene, and which scene.
struct ChangeCommand {
    unsigned command;
    unsigned sceneCommand;
};

// Each change command names the command of the scene it belongs to, so 8 resolves to 7 and lands
// on the "blobs" row.
const ChangeCommand CHANGES[] = {
    {2, 1}, {8, 7}, {9, 7}, {13, 7}, {14, 7}, {11, 10}, {18, 15}, {23, 17}, {31, 30},
};

// Clear colours: set by these commands (a scene's only when it switches on).
struct ColourCommand {
    unsigned command;
    const char* colour;
    bool onlySwitchingOn;
};

// Commands 26 and 27 match no scene, so switchingOn stays false for them, which is why they must
// be false here to take effect at all.
const ColourCommand COLOURS[] = {
    {1, "#000000", true},  {7, "#38cc38", true},  {10, "#006838", true}, {15, "#006838", true},
    {16, "#ff8605", true}, {17, "#006838", true}, {24, "#006838", true}, {26, "#006838", false},
    {27, "#ff8605", false},
};

constexpr double WIDTH = 1200.0;
constexpr double LEFT = 90.0;            // room for the scene names
constexpr double RIGHT = 20.0;
constexpr double TOP = 24.0;
constexpr double ROW = 16.0;
constexpr double STRIP = 14.0;
constexpr double LOUDNESS = 60.0;
// Frames per render call and per loudness point, about 0.093 s at 44,100 Hz.
constexpr unsigned BLOCK = 4096;

// Returns the scene's row, resolving a change command through its scene command, e.g. 23 to 17 to
// "locks"; any other command, such as 26, gives -1.
int sceneOf(unsigned command)
{
    for (unsigned i = 0; i < SCENE_COUNT; ++i) {
        if (SCENES[i].command == command) {
            return static_cast<int>(i);
        }
    }
    for (const ChangeCommand& change : CHANGES) {
        if (change.command == command) {
            return sceneOf(change.sceneCommand);
        }
    }
    return -1;
}

bool isChange(unsigned command)
{
    for (const ChangeCommand& change : CHANGES) {
        if (change.command == command) {
            return true;
        }
    }
    return false;
}

struct Collector : IVxSyncSink {
    std::vector<VxSyncEvent> syncs;
    void onSync(const VxSyncEvent& sync) override { syncs.push_back(sync); }
};

// Closes the file on every path; the temporary file goes unless committed.
class PartFile {
public:
    explicit PartFile(const std::string& path_) : path(path_), part(path_ + ".part") {}
    // Runs the close and removal only when commit was not reached, since commit sets file to null.
    ~PartFile()
    {
        if (file) {
            fclose(file);
            remove(part.c_str());
        }
    }
    bool open() { return (file = fopen(part.c_str(), "wb")) != nullptr; }
    FILE* get() { return file; }
    // ferror must be read before fclose, because the stream is gone afterwards; any failure
    // removes the part file, so the path never holds a partial picture.
    bool commit()
    {
        const bool written = !ferror(file);
        const bool closed = fclose(file) == 0;
        file = nullptr;
        if (!written || !closed || rename(part.c_str(), path.c_str()) != 0) {
            remove(part.c_str());
            return false;
        }
        return true;
    }

private:
    std::string path;
    std::string part;
    FILE* file = nullptr;
};

} // namespace

bool writeTimeline(const void* module, size_t size, const std::string& path, std::string& error)
{
    VxModuleRenderer renderer;
    if (!renderer.load(module, size)) {
        error = std::string("not a module (") + renderer.getError() + ")";
        return false;
    }
    // The whole music, silently: the syncs with their frames and the loudness
    // of each block.
    Collector collector;
    std::vector<double> loudness;
    std::vector<int16_t> block(2 * BLOCK);
    while (!renderer.isEnd()) {
        const uint32_t got = renderer.render(block.data(), BLOCK, &collector);
        // Without this check a render that returns no frames while isEnd stays false would loop
        // forever.
        if (got == 0) {
            break;
        }
        double sum = 0.0;
        for (uint32_t i = 0; i < 2 * got; ++i) {
            sum += static_cast<double>(block[i]) * block[i];
        }
        // Divides by the frames actually returned, so a short final block is not diluted, and
        // scales by 32768 so full scale is 1.0.
        loudness.push_back(std::sqrt(sum / (2.0 * got)) / 32768.0);
    }
    // x() divides by this length, so a module that rendered nothing is refused here.
    const double length = static_cast<double>(renderer.getPosition()) / VX_AUDIO_RATE;
    if (length <= 0.0) {
        error = "the module plays no sound";
        return false;
    }

    const double plot = WIDTH - LEFT - RIGHT;
    // With plot = 1090 pixels and a 120 s module, 60 s maps to 90 + 545 = 635.
    auto x = [&](double seconds) { return LEFT + plot * seconds / length; };
    // With 19 scenes the strip starts at 24 + 304 + 6 = 334, the loudness band at 354, and the
    // picture is 438 pixels high.
    const double stripTop = TOP + ROW * SCENE_COUNT + 6.0;
    const double loudTop = stripTop + STRIP + 6.0;
    const double height = loudTop + LOUDNESS + 24.0;

    PartFile out(path);
    if (!out.open()) {
        // errno still holds the fopen failure at this point.
        error = "cannot write " + path + ".part: " + strerror(errno);
        return false;
    }
    FILE* f = out.get();
    fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" font-family=\"sans-serif\" "
               "font-size=\"11\">\n", WIDTH, height);
    fprintf(f, "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n");
    // Seconds across, a line every ten.
    for (int s = 0; s <= static_cast<int>(length); s += 10) {
        fprintf(f, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#dddddd\"/>\n", x(s), TOP - 4.0, x(s),
                loudTop + LOUDNESS);
        fprintf(f, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d s</text>\n", x(s), height - 8.0, s);
    }
    for (unsigned i = 0; i < SCENE_COUNT; ++i) {
        fprintf(f, "<text x=\"4\" y=\"%.1f\">%s</text>\n", TOP + ROW * i + 11.0, SCENES[i].name);
    }

    // Bars: from the command that switches a scene on to the one that
    // switches it off, or to the end.
    double onSince[SCENE_COUNT];
    // -1 marks a scene as off, since real times are never negative.
    for (double& since : onSince) {
        since = -1.0;
    }
    std::string colour = "#000000";
    double colourSince = 0.0;
    // At least one pixel wide, so a scene switched on and off at the same moment still shows.
    auto bar = [&](unsigned scene, double from, double to) {
        fprintf(f, "<rect class=\"scene\" data-scene=\"%s\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                   "fill=\"#4a78b0\"/>\n", SCENES[scene].name, x(from), TOP + ROW * scene + 2.0,
                std::max(1.0, x(to) - x(from)), ROW - 4.0);
    };
    auto strip = [&](double from, double to) {
        if (to <= from) {
            return;
        }
        fprintf(f, "<rect class=\"colour\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n", x(from),
                stripTop, std::max(0.0, x(to) - x(from)), STRIP, colour.c_str());
    };
    // Open bars and the strip end at the last frame played unless a value-0 sync ends them
    // earlier.
    double end = length;
    for (const VxSyncEvent& sync : collector.syncs) {
        const double at = static_cast<double>(sync.frame) / VX_AUDIO_RATE;
        if (sync.value == 0) {
            end = at;
            fprintf(f, "<line class=\"end\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#cc0000\" "
                       "stroke-width=\"2\"/>\n", x(at), TOP - 4.0, x(at), stripTop + STRIP);
            break;
        }
        const int scene = sceneOf(sync.value);
        // A change command only draws a tick, and only while its scene is on; it never toggles the
        // scene or sets the colour.
        if (scene >= 0 && isChange(sync.value)) {
            if (onSince[scene] >= 0.0) {
                fprintf(f, "<line class=\"change\" data-command=\"%u\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" "
                           "stroke=\"#000000\"/>\n", sync.value, x(at), TOP + ROW * scene, x(at), TOP + ROW * (scene + 1));
            }
            continue;
        }
        bool switchingOn = false;
        if (scene >= 0) {
            if (onSince[scene] >= 0.0) {
                bar(static_cast<unsigned>(scene), onSince[scene], at);
                onSince[scene] = -1.0;
            } else {
                onSince[scene] = at;
                switchingOn = true;
            }
        }
        for (const ColourCommand& set : COLOURS) {
            // Only an actual change of colour closes the current strip segment, so repeating the
            // same colour keeps one segment; switching "blobs" off with 7 leaves the colour as it
            // was.
            if (set.command == sync.value && (switchingOn || !set.onlySwitchingOn) && colour != set.colour) {
                strip(colourSince, at);
                colour = set.colour;
                colourSince = at;
            }
        }
    }
    // Scenes still on when the walk ends are drawn up to the end.
    for (unsigned i = 0; i < SCENE_COUNT; ++i) {
        if (onSince[i] >= 0.0) {
            bar(i, onSince[i], end);
        }
    }
    strip(colourSince, end);

    // Loudness: one point per block, louder upwards.
    fprintf(f, "<polyline class=\"loudness\" fill=\"none\" stroke=\"#606060\" points=\"");
    const double blockSeconds = static_cast<double>(BLOCK) / VX_AUDIO_RATE;
    for (size_t i = 0; i < loudness.size(); ++i) {
        // Levels are tripled and capped, so an RMS of a third of full scale reaches the top; 0.1
        // gives 0.3 and a y of 354 + 60 × 0.7 = 396.
        const double level = std::min(1.0, loudness[i] * 3.0);
        fprintf(f, "%.1f,%.1f ", x((static_cast<double>(i) + 0.5) * blockSeconds), loudTop + LOUDNESS * (1.0 - level));
    }
    fprintf(f, "\"/>\n</svg>\n");
    if (!out.commit()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
