/*
 * Runs the built xmsync tool as a shell child through popen and checks its text listing, its --fps
 * and --summary output, and the exit codes and messages for refused input. It also compares the
 * tool's times with a libxmp replay of the same song, feeds it folders, FIFOs, devices and huge
 * files, and inspects the SVG written by --timeline. Each test gets a fresh temporary folder from
 * SetUp, which TearDown removes; write puts module bytes there, and run returns the tool's exit
 * code with stdout and stderr merged.
 */
#include "VxMusicTestSupport.h"
#include "support/VxTestSupport.h"
#include "VxTestSong.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
    // Stays -1 when popen fails or the child does not exit normally, for example when it is killed
    // by a signal.
    int exitCode;
    std::string out;
};

class VxXmSyncTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool is found under the build folder named by VX_BUILD_DIR; without that variable
        // every test fails in SetUp.
        const char* build = getenv("VX_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        tool = std::string(build) + "/tools/xmsync";
        folder = vxMakeTempFolder("vxmusic");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { vxRemoveTree(folder); }

    std::string write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    ToolRun run(const std::string& arguments, const std::string& prefix = "")
    {
        // Only the tool path is quoted here, so arguments must carry their own quotes; 2>&1 folds
        // error messages into out, and prefix can wrap the command, as timeout does.
        const std::string command = prefix + "'" + tool + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ToolRun result{-1, ""};
        if (!pipe) {
            return result;
        }
        char buffer[512];
        size_t count;
        // All output is read before pclose, so the child never blocks on a full pipe.
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, count);
        }
        const int status = pclose(pipe);
        // WEXITSTATUS is read only after a normal exit.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Two patterns of four rows, speed 3 at 125 BPM: 60 ms a row.
    std::vector<uint8_t> scriptSong()
    {
        // The default song has 2 channels. Row n of order 0 starts at n × 3 × 882 samples, and
        // order 1 starts after 4 rows, at 10584 samples.
        XmSong song;
        XmPattern a(4), b(4);
        a.note(0, 0, XM_TEST_KEY);
        a.effect(2, 1, XM_EFFECT_W, 10);
        b.effect(0, 0, XM_EFFECT_W, 3);
        // E85 yields sync value 5.
        b.effect(1, 1, 0x0E, 0x85);
        b.effect(3, 0, XM_EFFECT_W, 3);
        song.patterns = {a, b};
        song.orders = {0, 1};
        return writeXm(song);
    }

    std::string tool;
    std::string folder;
};

TEST_F(VxXmSyncTool, ListsSyncsInPlayingOrder)
{
    const std::string path = write("script.xm", scriptSong());
    const ToolRun listing = run("'" + path + "'");
    EXPECT_EQ(listing.exitCode, 0) << listing.out;
    // The columns are time, order, pattern, row, channel, value, start sample and frame at 60 fps.
    // The frame is rounded up from the sample: 5292 × 60 / 44100 = 7.2 gives 8, while 13230 gives
    // exactly 18.
    EXPECT_EQ(listing.out,
        "# time\torder\tpattern\trow\tchannel\tvalue\tsample\tframe@60\n"
        "0.120\t0\t0\t2\t1\t10\t5292\t8\n"
        "0.240\t1\t1\t0\t0\t3\t10584\t15\n"
        "0.300\t1\t1\t1\t1\t5\t13230\t18\n"
        "0.420\t1\t1\t3\t0\t3\t18522\t26\n");
    // At 25 fps a row on a frame's start (0.240 s, frame 6) is that frame's.
    const ToolRun at25 = run("--fps 25 '" + path + "'");
    EXPECT_EQ(at25.exitCode, 0) << at25.out;
    // 5292 × 25 / 44100 is exactly 3, so that row stays in frame 3.
    EXPECT_NE(at25.out.find("\tframe@25\n0.120\t0\t0\t2\t1\t10\t5292\t3\n0.240\t1\t1\t0\t0\t3\t10584\t6\n"),
        std::string::npos) << at25.out;
    const ToolRun summary = run("--summary '" + path + "'");
    EXPECT_EQ(summary.exitCode, 0) << summary.out;
    // 0.480 s is 8 rows of 60 ms; values are counted and listed in numeric order, with 10 after 5.
    EXPECT_EQ(summary.out,
        "length\t0.480\n"
        "# value\tcount\n"
        "3\t2\n"
        "5\t1\n"
        "10\t1\n");
}

TEST_F(VxXmSyncTool, RefusesWhatIsNoXmModule)
{
    struct Refused {
        const char* name;
        std::string arguments;
        int exitCode;
        const char* says;
    };
    const std::string text = write("notes.txt", std::vector<uint8_t>(300, 'n'));
    const std::string mod = write("song.mod", writeMod());
    // Exit code 1 marks a bad command line and 2 a file the tool will not read; each case checks
    // only that its message occurs somewhere in the output.
    const std::vector<Refused> cases = {
        {"a text file", "'" + text + "'", 2, "not a module"},
        {"a module of another format", "'" + mod + "'", 2, "not an XM module"},
        {"a missing file", "'" + folder + "/missing.xm'", 2, "cannot open"},
        {"no file", "", 1, "usage"},
        {"an unknown option", "--fast '" + text + "'", 1, "usage"},
        {"two files", "'" + text + "' '" + mod + "'", 1, "usage"},
        {"no frame rate", "--fps '" + text + "'", 1, "--fps takes a whole number from 1 to 240"},
        {"a frame rate of 0", "--fps 0 '" + text + "'", 1, "not '0'"},
        {"a fractional frame rate", "--fps 29.97 '" + text + "'", 1, "not '29.97'"},
        {"a frame rate with the summary", "--fps 30 --summary '" + text + "'", 1, "usage"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        const ToolRun result = run(refused.arguments);
        EXPECT_EQ(result.exitCode, refused.exitCode);
        EXPECT_NE(result.out.find(refused.says), std::string::npos) << result.out;
    }
}

// Where each row starts, in samples, walked with the replayer alone: the
// oracle the tool's times are checked against.
std::map<std::pair<unsigned, unsigned>, uint64_t> rowStarts(const std::vector<uint8_t>& module, uint64_t* length)
{
    std::map<std::pair<unsigned, unsigned>, uint64_t> starts;
    // Renders at 44100 Hz with format 0, which is 16-bit stereo in libxmp, so each frame's
    // buffer_size / 4 is its sample count.
    xmp_context context = xmp_create_context();
    EXPECT_EQ(xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())), 0);
    EXPECT_EQ(xmp_start_player(context, 44100, 0), 0);
    uint64_t sample = 0;
    xmp_frame_info info{};
    while (xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &info);
        // The walk stops the first time the song wraps around, so a single pass is measured.
        if (info.loop_count > 0) {
            break;
        }
        // info.frame is the tick within the row, and tick 0 is where the row starts; emplace keeps
        // the first start seen for each order and row pair.
        if (info.frame == 0) {
            starts.emplace(std::make_pair(static_cast<unsigned>(info.pos), static_cast<unsigned>(info.row)), sample);
        }
        sample += static_cast<uint64_t>(info.buffer_size) / 4;
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    *length = sample;
    return starts;
}

// Ticks that are no whole number of samples, over a minute of music: a
// millisecond clock drifts away from the samples by tens of milliseconds.
TEST_F(VxXmSyncTool, TimesAreThoseOfTheSamplesHeard)
{
    struct Tempo {
        const char* name;
        unsigned bpm;
        unsigned speed;
    };
    // A tick lasts 2.5 / BPM seconds, so at 44100 Hz 137 BPM gives 110250 / 137 ≈ 804.7 samples
    // and 93 BPM about 1185.5, while 125 BPM gives exactly 882.
    const Tempo tempos[] = {
        {"137 BPM, 804.7 samples a tick", 137, 6},
        {"93 BPM, 1185.5 samples a tick", 93, 5},
        {"125 BPM, 882 samples a tick", 125, 3},
    };
    for (const Tempo& tempo : tempos) {
        SCOPED_TRACE(tempo.name);
        XmSong song;
        song.bpm = tempo.bpm;
        song.speed = tempo.speed;
        XmPattern pattern;
        pattern.rows = 64;
        pattern.note(0, 0, XM_TEST_KEY);
        const unsigned rows[] = {0, 17, 40, 63};
        for (unsigned row : rows) {
            pattern.effect(row, 1, XM_EFFECT_W, static_cast<uint8_t>(row));
        }
        song.patterns = {pattern};
        // Twelve orders of the same 64-row pattern with four syncs each make 48 listing lines.
        song.orders.assign(12, 0);
        const std::string path = write("tempo.xm", writeXm(song));
        uint64_t length = 0;
        // The oracle plays a copy without W and E8x cells, while the tool reads the original file.
        const auto starts = rowStarts(writeXm(withoutSyncEffects(song)), &length);

        const ToolRun listing = run("'" + path + "'");
        ASSERT_EQ(listing.exitCode, 0) << listing.out;
        std::istringstream lines(listing.out);
        std::string line;
        // Skips the header line.
        std::getline(lines, line);
        size_t count = 0;
        while (std::getline(lines, line)) {
            double seconds = 0;
            unsigned order = 0, patternIndex = 0, row = 0, channel = 0, value = 0;
            unsigned long long sample = 0;
            ASSERT_EQ(sscanf(line.c_str(), "%lf %u %u %u %u %u %llu", &seconds, &order, &patternIndex, &row, &channel,
                &value, &sample), 7) << line;
            // The oracle is keyed by order and row, matching the tool's order and row columns.
            const auto start = starts.find({order, row});
            ASSERT_NE(start, starts.end()) << line;
            // 0.0005 s is half the last digit of the three-decimal times, while the sample column
            // must match exactly.
            EXPECT_NEAR(seconds, static_cast<double>(start->second) / 44100.0, 0.0005) << line;
            EXPECT_EQ(sample, start->second) << line;
            ++count;
        }
        EXPECT_EQ(count, 12 * std::size(rows));

        const ToolRun summary = run("--summary '" + path + "'");
        ASSERT_EQ(summary.exitCode, 0) << summary.out;
        double seconds = 0;
        ASSERT_EQ(sscanf(summary.out.c_str(), "length %lf", &seconds), 1) << summary.out;
        EXPECT_NEAR(seconds, static_cast<double>(length) / 44100.0, 0.0005);
    }
}

// What a user may hand the tool by mistake is refused by name, at once, and
// never read whole: a folder, a FIFO no one writes to, an endless device, a
// 2 GB file that is all holes.
TEST_F(VxXmSyncTool, RefusesWhatIsNoFileQuicklyAndWithoutReadingIt)
{
    struct Hostile {
        const char* name;
        std::string path;
        const char* says;
    };
    const std::string fifo = folder + "/pipe.xm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = folder + "/huge.xm";
    std::ofstream(sparse).close();
    // 2 << 30 is 2147483648 bytes, as the expected message says; truncate grows the empty file
    // without writing any data.
    ASSERT_EQ(truncate(sparse.c_str(), 2ll << 30), 0);
    const std::vector<Hostile> cases = {
        {"a folder", folder, "is a folder, not a file"},
        {"a FIFO", fifo, "is a FIFO, not a file"},
        {"an endless device", "/dev/zero", "is a device, not a file"},
        {"a 2 GB sparse file", sparse, "is too large (2147483648 bytes"},
    };
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // timeout ends a tool that would wait on the FIFO or read for ever (status 124).
        const ToolRun result = run("'" + hostile.path + "'", "timeout 60 ");
        EXPECT_EQ(result.exitCode, 2) << result.out;
        // The message must name the path in quotes, followed by the reason.
        EXPECT_NE(result.out.find("'" + hostile.path + "' " + hostile.says), std::string::npos) << result.out;
    }
    // Nothing was read whole: the largest child stayed far below the file's size.
    struct rusage usage {};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    // On Linux ru_maxrss is in kilobytes, so the bound is 512 MB, a quarter of the sparse file,
    // and it covers the largest child of any test here.
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "kilobytes";
}

// The real modules hold no sync effects: a header and nothing else.
TEST_F(VxXmSyncTool, RealModulesListNoSyncs)
{
    for (const std::string& name : listTestModules()) {
        SCOPED_TRACE(name);
        const ToolRun result = run("'" + vxTestDataPath("xm/" + name) + "'");
        EXPECT_EQ(result.exitCode, 0);
        // Only the header line is printed.
        EXPECT_EQ(result.out, "# time\torder\tpattern\trow\tchannel\tvalue\tsample\tframe@60\n");
    }
}

} // namespace

namespace {

// One element of a timeline picture: its class, the name it is for and where it lies.
struct Shape {
    // The element's class attribute: scene, change, end or colour.
    std::string kind;
    std::string name;    // data-scene or data-command, or the fill of a colour strip
    // Position and extent in SVG units; changes and ends are lines, recorded with width 0.
    double x;
    double width;
};

std::string attribute(const std::string& element, const std::string& name)
{
    // The leading space stops a search for one attribute from matching the tail of another, such
    // as scene inside data-scene.
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) {
        return "";
    }
    // Skips the space, the '=' and the opening quote; an absent attribute gives an empty string,
    // which atof reads as 0.
    const size_t start = at + name.size() + 3;
    return element.substr(start, element.find('"', start) - start);
}

std::vector<Shape> shapesOf(const std::string& svg)
{
    std::vector<Shape> shapes;
    // Each element is the text from one '<' up to the next '>'; elements of other classes, and
    // colour strips of zero width, are dropped.
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::string element = svg.substr(at, svg.find('>', at) - at);
        const std::string kind = attribute(element, "class");
        if (kind == "scene") {
            shapes.push_back({kind, attribute(element, "data-scene"), atof(attribute(element, "x").c_str()),
                              atof(attribute(element, "width").c_str())});
        } else if (kind == "change" || kind == "end") {
            shapes.push_back({kind, attribute(element, "data-command"), atof(attribute(element, "x1").c_str()), 0.0});
        } else if (kind == "colour" && atof(attribute(element, "width").c_str()) > 0.0) {
            shapes.push_back({kind, attribute(element, "fill"), atof(attribute(element, "x").c_str()),
                              atof(attribute(element, "width").c_str())});
        }
    }
    return shapes;
}

} // namespace

// Sixteen rows of 60 ms: the blobs (green) from row 0 to row 8 with a switch
// at row 4, the stars (dark green) from row 6 to the end command at row 12,
// orange from row 10.
TEST_F(VxXmSyncTool, TimelineDrawsTheScriptWhereItPlays)
{
    // The default song's single pattern has 16 rows and 2 channels; the note on row 0 makes it
    // sound.
    XmSong song;
    song.patterns[0].note(0, 0, XM_TEST_KEY);
    // Each cue is a row and the W value placed on channel 1 of that row.
    const unsigned script[][2] = {{0, 7}, {4, 9}, {6, 15}, {8, 7}, {10, 27}, {12, 0}};
    for (const auto& cue : script) {
        song.patterns[0].effect(cue[0], 1, XM_EFFECT_W, static_cast<uint8_t>(cue[1]));
    }
    const std::string module = write("script.xm", writeXm(song));
    const std::string picture = folder + "/order.svg";
    const ToolRun result = run("--timeline '" + picture + "' '" + module + "'");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::ifstream file(picture);
    const std::string svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("class=\"loudness\""), std::string::npos);
    // Time across: 90 px of names, then 1090 px for the module's 0.96 s.
    auto x = [](double row) { return 90.0 + 1090.0 * row * 0.06 / 0.96; };
    const std::vector<Shape> expected = {
        {"change", "9", x(4), 0.0},
        {"end", "", x(12), 0.0},
        {"scene", "blobs", x(0), x(8) - x(0)},
        {"scene", "stars", x(6), x(12) - x(6)},
        {"colour", "#38cc38", x(0), x(6) - x(0)},
        {"colour", "#006838", x(6), x(10) - x(6)},
        {"colour", "#ff8605", x(10), x(12) - x(10)},
    };
    std::vector<Shape> drawn = shapesOf(svg);
    // Both lists are sorted by class, then by x, so the order of elements in the file does not
    // matter.
    std::sort(drawn.begin(), drawn.end(), [](const Shape& a, const Shape& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.x < b.x;
    });
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end(), [](const Shape& a, const Shape& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.x < b.x;
    });
    ASSERT_EQ(drawn.size(), sorted.size()) << svg;
    for (size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(sorted[i].kind + " " + sorted[i].name);
        EXPECT_EQ(drawn[i].kind, sorted[i].kind);
        EXPECT_EQ(drawn[i].name, sorted[i].name);
        // Positions and widths must agree within 0.11.
        EXPECT_NEAR(drawn[i].x, sorted[i].x, 0.11);
        EXPECT_NEAR(drawn[i].width, sorted[i].width, 0.11);
    }
    EXPECT_FALSE(std::ifstream(picture + ".part").good()) << "no temporary file is left";
}

// A picture that cannot be written is an error naming it, and leaves nothing.
TEST_F(VxXmSyncTool, TimelineIntoAMissingFolderFails)
{
    XmSong song;
    song.patterns[0].note(0, 0, XM_TEST_KEY);
    const std::string module = write("song.xm", writeXm(song));
    // The folder no does not exist, so the picture cannot be created; the tool must exit with 2
    // and name the path.
    const ToolRun result = run("--timeline '" + folder + "/no/order.svg' '" + module + "'");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.out.find(folder + "/no/order.svg"), std::string::npos) << result.out;
}
