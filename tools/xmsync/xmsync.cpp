// xmsync: lists the sync events of an XM module in playing order, so that a
// composer can check the show's script without watching the show. Times are
// those of the samples heard, as the show and the capture play them: the
// replayer's millisecond clock drifts from them wherever a tick is not a whole
// number of samples.
//
//   xmsync [--fps N] MODULE  one line per sync: time, order, pattern, row, channel, value,
//                            the sample its row starts on and the capture frame at N
//                            frames a second (default 60) that shows it
//   xmsync --summary MODULE  the length in seconds and the count of each value
//   xmsync --timeline FILE.svg MODULE   the running order drawn as a picture
//
// Exit codes: 0 done, 1 wrong usage, 2 the file cannot be read or is no XM module.

#include "XmTimeline.h"
#include "platform/audio/VxModuleRenderer.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolFrames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    fprintf(stderr, "usage: xmsync [--fps N | --summary | --timeline FILE.svg] MODULE\n");
    return 1;
}

// A whole number of frames a second, 1 to 240, as the capture takes it.
bool parseFps(const char* text, unsigned& fps)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < 1 || value > 240) {
        return false;
    }
    fps = static_cast<unsigned>(value);
    return true;
}

// A frame at 44,100 Hz as seconds, to the nearest millisecond.
void printSeconds(uint64_t frame)
{
    const uint64_t milliseconds = (frame * 1000 + VX_AUDIO_RATE / 2) / VX_AUDIO_RATE;
    printf("%llu.%03u", static_cast<unsigned long long>(milliseconds / 1000),
        static_cast<unsigned>(milliseconds % 1000));
}

} // namespace

int main(int argc, char** argv)
{
    bool summary = false;
    const char* timeline = nullptr;
    const char* path = nullptr;
    unsigned fps = 60;
    bool fpsGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--fps") == 0) {
            if (i + 1 >= argc || fpsGiven) {
                return usage();
            }
            if (!parseFps(argv[++i], fps)) {
                fprintf(stderr, "xmsync: --fps takes a whole number from 1 to 240, not '%s'\n", argv[i]);
                return 1;
            }
            fpsGiven = true;
        } else if (strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else if (strcmp(argv[i], "--timeline") == 0) {
            if (i + 1 >= argc || timeline) {
                return usage();
            }
            timeline = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else if (!path) {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (!path || (fpsGiven && (summary || timeline))) {
        return usage();
    }
    std::vector<char> bytes;
    std::string error;
    if (!toolReadFile(path, TOOL_INPUT_LIMIT, bytes, error)) {
        fprintf(stderr, "xmsync: %s\n", error.c_str());
        return 2;
    }
    VxModuleRenderer renderer;
    if (!renderer.load(bytes.data(), bytes.size())) {
        fprintf(stderr, "xmsync: %s: not a module (%s)\n", path, renderer.getError());
        return 2;
    }
    if (!renderer.hasSyncMap()) {
        fprintf(stderr, "xmsync: %s: not an XM module whose patterns can be read (%s)\n", path,
            renderer.getSyncMap().getError());
        return 2;
    }
    if (timeline) {
        if (summary) {
            return usage();
        }
        if (!writeTimeline(bytes.data(), bytes.size(), timeline, error)) {
            fprintf(stderr, "xmsync: %s: %s\n", path, error.c_str());
            return 2;
        }
        printf("Timeline of %s: %s\n", path, timeline);
        return 0;
    }
    // The whole module is played, silently, to learn the order of events.
    struct Collector : IVxSyncSink {
        std::vector<VxSyncEvent> syncs;
        void onSync(const VxSyncEvent& sync) override { syncs.push_back(sync); }
    } collector;
    std::vector<int16_t> block(2 * 65536);
    while (!renderer.isEnd()) {
        renderer.render(block.data(), 65536, &collector);
    }
    if (summary) {
        unsigned counts[256] = {};
        for (const VxSyncEvent& sync : collector.syncs) {
            ++counts[sync.value];
        }
        printf("length\t");
        printSeconds(renderer.getPosition());
        printf("\n# value\tcount\n");
        for (unsigned value = 0; value < 256; ++value) {
            if (counts[value] > 0) {
                printf("%u\t%u\n", value, counts[value]);
            }
        }
        return 0;
    }
    // The frame comes from the sample, never from the rounded time: a row
    // just past a frame's start would land in the frame before.
    printf("# time\torder\tpattern\trow\tchannel\tvalue\tsample\tframe@%u\n", fps);
    for (const VxSyncEvent& sync : collector.syncs) {
        printSeconds(sync.frame);
        printf("\t%u\t%u\t%u\t%u\t%u\t%llu\t%llu\n", sync.order, sync.pattern, sync.row, sync.channel, sync.value,
            static_cast<unsigned long long>(sync.frame),
            static_cast<unsigned long long>(toolFrameHearing(sync.frame, fps)));
    }
    return 0;
}
