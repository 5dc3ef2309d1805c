// xmsync: lists the sync events of an XM module in playing order, so that a
// composer can check the show's script without watching the show.
//
//   xmsync MODULE            one line per sync: time, order, pattern, row, channel, value
//   xmsync --summary MODULE  the length in seconds and the count of each value
//
// Exit codes: 0 done, 1 wrong usage, 2 the file cannot be read or is no XM module.

#include "platform/audio/VxModuleRenderer.h"
#include "tools/common/ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    fprintf(stderr, "usage: xmsync [--summary] MODULE\n");
    return 1;
}

void printSeconds(uint64_t milliseconds)
{
    printf("%llu.%03u", static_cast<unsigned long long>(milliseconds / 1000),
        static_cast<unsigned>(milliseconds % 1000));
}

} // namespace

int main(int argc, char** argv)
{
    bool summary = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else if (!path) {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (!path) {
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
        printSeconds(renderer.getPosition() * 1000 / VX_AUDIO_RATE);
        printf("\n# value\tcount\n");
        for (unsigned value = 0; value < 256; ++value) {
            if (counts[value] > 0) {
                printf("%u\t%u\n", value, counts[value]);
            }
        }
        return 0;
    }
    printf("# time\torder\tpattern\trow\tchannel\tvalue\n");
    for (const VxSyncEvent& sync : collector.syncs) {
        printSeconds(sync.timeMs);
        printf("\t%u\t%u\t%u\t%u\t%u\n", sync.order, sync.pattern, sync.row, sync.channel, sync.value);
    }
    return 0;
}
