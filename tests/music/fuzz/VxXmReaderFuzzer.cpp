// Any bytes through the XM pattern reader: it must never read outside them,
// and what it reports must stay inside what it read.
#include "platform/audio/VxXmReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VxXmReader reader;
    if (!reader.read(data, size)) {
        return 0;
    }
    if (reader.getSyncs().size() != reader.getSyncCells().size()) {
        abort();
    }
    for (size_t i = 0; i < reader.getSyncs().size(); ++i) {
        const VxXmSync& sync = reader.getSyncs()[i];
        const VxXmSyncCell& cell = reader.getSyncCells()[i];
        if (sync.channel >= reader.getChannelCount() || sync.pattern >= reader.getPatternCount() ||
            cell.typeOffset < 0 || static_cast<size_t>(cell.typeOffset) >= size ||
            cell.paramOffset >= static_cast<int64_t>(size)) {
            abort();
        }
        unsigned count = 0;
        const VxXmSync* row = reader.findRow(sync.pattern, sync.row, &count);
        if (!row || count == 0) {
            abort();
        }
    }
    for (unsigned order = 0; order < reader.getOrderCount(); ++order) {
        unsigned count = 0;
        reader.findRow(reader.getOrder(order), 0, &count);
    }
    return 0;
}
