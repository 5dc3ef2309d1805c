#pragma once
// Told about every cell of every pattern as VxXmReader walks them, for
// checks that need more of a module than its syncs.

#include <cstddef>
#include <cstdint>

// One cell as the file holds it; a byte the packing leaves out reads 0.
struct VxXmCell {
    uint8_t note;
    uint8_t instrument;
    uint8_t volume;
    uint8_t effect;
    uint8_t param;
};

class IVxXmCellVisitor {
public:
    virtual ~IVxXmCellVisitor() = default;
    virtual void visitCell(unsigned pattern, unsigned row, unsigned channel, const VxXmCell& cell) = 0;
    // After each pattern read whole: the bytes of its packed data after its last cell.
    virtual void visitPatternEnd(unsigned pattern, size_t bytesLeft) = 0;
};
