// Any bytes down the whole path the show takes with its music: the sync
// reader, the replayer's load, and the first seconds of rendering with the
// syncs delivered. Nothing may read outside the bytes or the buffers.
#include "platform/audio/VxModuleRenderer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t BLOCK = 4096;
constexpr uint32_t SECONDS = 3;

struct Sink : IVxSyncSink {
    uint64_t last = 0;
    void onSync(const VxSyncEvent& sync) override
    {
        // Syncs arrive in playing order.
        if (sync.frame < last) {
            abort();
        }
        last = sync.frame;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VxXmReader reader;
    reader.read(data, size);
    VxModuleRenderer renderer;
    if (!renderer.load(data, size)) {
        return 0;
    }
    static std::vector<int16_t> block(2 * BLOCK);
    Sink sink;
    uint64_t rendered = 0;
    while (rendered < static_cast<uint64_t>(RATE) * SECONDS && !renderer.isEnd()) {
        const uint32_t count = renderer.render(block.data(), BLOCK, &sink);
        if (count > BLOCK) {
            abort();
        }
        rendered += count;
        if (count == 0) {
            break;
        }
    }
    if (renderer.getPosition() != rendered) {
        abort();
    }
    return 0;
}
