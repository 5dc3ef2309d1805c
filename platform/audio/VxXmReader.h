#pragma once
// Reads where an XM module keeps its sync effects: effect W (0x20) with its
// parameter as the value, and E8x with x as the value, by pattern and row.
// Pure byte parsing with no library behind it; it never reads outside the
// bytes it is given, whatever the header says.

#include "platform/audio/IVxXmCellVisitor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct VxXmSync {
    uint16_t pattern;
    uint16_t row;
    uint8_t channel;
    uint8_t value;
};

// Where a sync cell's effect bytes sit in the file, so that a copy can be
// blanked for a replayer that would play them. paramOffset is -1 when the
// packed cell carries no parameter byte.
struct VxXmSyncCell {
    int64_t typeOffset;
    int64_t paramOffset;
};

class VxXmReader {
public:
    static constexpr uint8_t EFFECT_SYNC = 0x20;      // W
    static constexpr uint8_t EFFECT_EXTENDED = 0x0E;  // E8x is the other sync
    static constexpr unsigned MAX_ORDERS = 256;
    static constexpr unsigned MAX_INSTRUMENTS = 128;

    // Parses the header, the order table and the packed patterns. False, with
    // getError(), when the bytes are not an XM module of a layout it knows;
    // a pattern cut short by the end of the file keeps the syncs read before it.
    // A visitor, when given, sees every cell read.
    bool read(const void* data, size_t size, IVxXmCellVisitor* visitor = nullptr);

    const char* getError() const { return error; }
    bool isTruncated() const { return truncated; }
    // The patterns are whole but the instruments or their sample data are cut.
    bool isSampleDataCut() const { return sampleDataCut; }
    unsigned getChannelCount() const { return channelCount; }
    unsigned getPatternCount() const { return patternCount; }
    unsigned getOrderCount() const { return orderCount; }
    unsigned getInstrumentCount() const { return instrumentCount; }
    // Ticks a row and beats a minute when the module starts.
    unsigned getSpeed() const { return speed; }
    unsigned getTempo() const { return tempo; }
    // Pattern played at an order; 0xFFFF beyond the order count.
    unsigned getOrder(unsigned index) const;
    // Rows the pattern declares; 0 for a pattern the file does not hold.
    unsigned getRowCount(unsigned pattern) const;

    // Syncs in file order: by pattern, row, then channel.
    const std::vector<VxXmSync>& getSyncs() const { return syncs; }
    const std::vector<VxXmSyncCell>& getSyncCells() const { return cells; }
    // The syncs of one row, in channel order; count 0 and null when none.
    const VxXmSync* findRow(unsigned pattern, unsigned row, unsigned* count) const;

private:
    bool fail(const char* reason);
    // Returns where the pattern's last cell ends.
    size_t readPattern(const uint8_t* bytes, size_t begin, size_t end, unsigned pattern, unsigned rows,
        IVxXmCellVisitor* visitor);
    void checkInstruments(size_t size, uint64_t position, unsigned instruments, const uint8_t* bytes);

    const char* error = "";
    bool truncated = false;
    bool sampleDataCut = false;
    unsigned channelCount = 0;
    unsigned patternCount = 0;
    unsigned orderCount = 0;
    unsigned instrumentCount = 0;
    unsigned speed = 0;
    unsigned tempo = 0;
    uint8_t orders[MAX_ORDERS] = {};
    std::vector<uint16_t> rowCounts;
    std::vector<VxXmSync> syncs;
    std::vector<VxXmSyncCell> cells;
    std::vector<uint32_t> patternFirst;  // index of each pattern's first sync, plus an end mark
};
