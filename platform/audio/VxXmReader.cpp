/*
 * Parses an XM module's header and packed patterns without playing it. It reads the counts, speed,
 * tempo and order table, then walks each pattern's cells. Each cell goes to an optional visitor,
 * and each sync effect is recorded with the file offsets of its effect and parameter bytes. Syncs
 * are appended in pattern, row and channel order. patternFirst marks where each pattern's run
 * begins, so findRow can binary-search one pattern by row. A pattern cut short by the end of the
 * data sets truncated and stops the walk; otherwise the instrument headers are checked for cut
 * sample data.
 */
#include "platform/audio/VxXmReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char XM_SIGNATURE[] = "Extended Module: ";
// The signature's 17 characters, without the string's terminating zero.
constexpr size_t XM_SIGNATURE_SIZE = 17;
constexpr size_t XM_HEADER_SIZE_OFFSET = 60;
constexpr size_t XM_FIXED_HEADER_END = 80;     // flags, speed and tempo end here; the order table follows
constexpr size_t PATTERN_FIELDS = 9;            // length, packing, rows, packed size
constexpr unsigned MAX_CHANNELS = 256;
constexpr unsigned MAX_PATTERNS = 256;

uint16_t read16(const uint8_t* p)
{
    // Little-endian, as are the multi-byte fields of XM.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool VxXmReader::fail(const char* reason)
{
    error = reason;
    return false;
}

bool VxXmReader::read(const void* data, size_t size, IVxXmCellVisitor* visitor)
{
    *this = VxXmReader();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data and anything shorter than the fixed header fail before a byte is read.
    if (!bytes || size < XM_FIXED_HEADER_END) {
        return fail("too short for an XM header");
    }
    if (memcmp(bytes, XM_SIGNATURE, XM_SIGNATURE_SIZE) != 0) {
        return fail("no XM signature");
    }
    // Older layouts keep the patterns after the instruments.
    if (read16(bytes + 58) < 0x0104) {
        return fail("XM version older than 1.04");
    }
    const uint64_t headerSize = read32(bytes + XM_HEADER_SIZE_OFFSET);
    // Capped here by MAX_ORDERS, the room in orders, and below by the bytes the header really
    // holds.
    orderCount = std::min<unsigned>(read16(bytes + 64), MAX_ORDERS);
    channelCount = read16(bytes + 68);
    patternCount = read16(bytes + 70);
    instrumentCount = read16(bytes + 72);
    speed = read16(bytes + 76);
    tempo = read16(bytes + 78);
    if (channelCount == 0 || channelCount > MAX_CHANNELS) {
        return fail("channel count out of range");
    }
    if (patternCount > MAX_PATTERNS) {
        return fail("pattern count out of range");
    }
    // The order table sits inside the header; a short header holds fewer entries.
    const uint64_t tableEnd = std::min<uint64_t>(XM_HEADER_SIZE_OFFSET + headerSize, size);
    // Example: a header size of 276 ends the table at 336, leaving 256 entries; a file of only 100
    // bytes leaves 20.
    const uint64_t tableBytes = tableEnd > XM_FIXED_HEADER_END ? tableEnd - XM_FIXED_HEADER_END : 0;
    orderCount = static_cast<unsigned>(std::min<uint64_t>(orderCount, tableBytes));
    memcpy(orders, bytes + XM_FIXED_HEADER_END, orderCount);

    rowCounts.assign(patternCount, 0);
    // Holds one entry more than there are patterns, so pattern p's syncs run from patternFirst[p]
    // up to patternFirst[p + 1].
    patternFirst.assign(patternCount + 1, 0);
    // The header size is counted from its own field at offset 60, so the first pattern header
    // starts there plus headerSize.
    uint64_t position = XM_HEADER_SIZE_OFFSET + headerSize;
    unsigned pattern = 0;
    for (; pattern < patternCount && !truncated; ++pattern) {
        patternFirst[pattern] = static_cast<uint32_t>(syncs.size());
        if (position + PATTERN_FIELDS > size) {
            truncated = true;
            break;
        }
        const uint8_t* header = bytes + position;
        const uint64_t headerLength = read32(header);
        // Pattern header: its length in four bytes at 0, rows at 5, packed size at 7; the byte at
        // 4 is not read.
        const unsigned rows = read16(header + 5);
        const uint64_t packedSize = read16(header + 7);
        rowCounts[pattern] = static_cast<uint16_t>(rows);
        // Packed data starts headerLength bytes after the pattern's start. A packed size of zero
        // gives an empty range, and no cells are read.
        const uint64_t begin = position + headerLength;
        uint64_t end = begin + packedSize;
        if (end > size) {
            truncated = true;
            end = size;
        }
        size_t last = static_cast<size_t>(end);
        if (begin < end) {
            last = readPattern(bytes, static_cast<size_t>(begin), static_cast<size_t>(end), pattern, rows, visitor);
        }
        // The visitor gets the bytes left between the last parsed cell and the packed end. A
        // pattern cut short gets no end call.
        if (visitor && !truncated) {
            visitor->visitPatternEnd(pattern, static_cast<size_t>(end) - last);
        }
        // The next pattern follows the declared packed size, not the clipped end; after a cut the
        // loop stops anyway.
        position = begin + packedSize;
    }
    // Patterns after a cut hold no syncs: their ranges are empty.
    for (; pattern <= patternCount; ++pattern) {
        patternFirst[pattern] = static_cast<uint32_t>(syncs.size());
    }
    if (!truncated) {
        checkInstruments(size, position, read16(bytes + 72), bytes);
    }
    return true;
}

// Walks the instrument headers only to learn whether every sample's data is
// there: a replayer plays a cut sample as silence or noise without a word.
void VxXmReader::checkInstruments(size_t size, uint64_t position, unsigned instruments, const uint8_t* bytes)
{
    constexpr uint64_t INSTRUMENT_FIELDS = 29;   // up to the sample count
    constexpr uint64_t SAMPLE_FIELDS = 4;        // the sample's length
    for (unsigned instrument = 0; instrument < std::min(instruments, MAX_INSTRUMENTS); ++instrument) {
        if (position + INSTRUMENT_FIELDS > size) {
            sampleDataCut = true;
            return;
        }
        const uint64_t headerLength = read32(bytes + position);
        // The sample count sits at byte 27 of the instrument header; the sample-header size at
        // byte 29 is read only when there are samples.
        const unsigned samples = read16(bytes + position + 27);
        if (headerLength < INSTRUMENT_FIELDS) {
            return;   // a layout not worth guessing at
        }
        if (samples == 0) {
            position += headerLength;
            continue;
        }
        if (position + INSTRUMENT_FIELDS + 4 > size) {
            sampleDataCut = true;
            return;
        }
        const uint64_t sampleHeaderLength = read32(bytes + position + INSTRUMENT_FIELDS);
        // Sample headers follow the instrument header, and all their data follows them as one
        // block. Example: two samples of 1000 and 500 bytes with 40-byte headers put the next
        // instrument 80 + 1500 bytes past the instrument header's end.
        uint64_t at = position + headerLength;
        uint64_t dataLength = 0;
        for (unsigned sample = 0; sample < samples; ++sample) {
            if (at + SAMPLE_FIELDS > size) {
                sampleDataCut = true;
                return;
            }
            dataLength += read32(bytes + at);
            // The max keeps at moving forward even when the declared sample-header size is below
            // 4.
            at += std::max<uint64_t>(sampleHeaderLength, SAMPLE_FIELDS);
        }
        position = at + dataLength;
        // Data reaching exactly to the end is whole; only data past it marks the cut.
        if (position > size) {
            sampleDataCut = true;
            return;
        }
    }
}

size_t VxXmReader::readPattern(const uint8_t* bytes, size_t begin, size_t end, unsigned pattern, unsigned rows,
    IVxXmCellVisitor* visitor)
{
    size_t position = begin;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned channel = 0; channel < channelCount; ++channel) {
            if (position >= end) {
                // Packed data that ends before the pattern's last cell is not a cut: the remaining
                // cells are simply absent.
                return position;
            }
            // Where each of note, instrument, volume, effect and parameter sits; -1 when absent.
            int64_t offsets[5] = {-1, -1, -1, -1, -1};
            const uint8_t first = bytes[position];
            if (first & 0x80) {
                // Packed cell: the flag bits say which of the five bytes follow.
                size_t next = position + 1;
                // Bits 0 to 4 select note, instrument, volume, effect and parameter in that order;
                // for example, 0x98 carries only effect and parameter.
                for (unsigned bit = 0; bit < 5; ++bit) {
                    if (first & (1u << bit)) {
                        offsets[bit] = static_cast<int64_t>(next++);
                    }
                }
                // next passes end when the cell's bytes are missing. That cell is cut, and
                // truncation is marked before any of its bytes are read.
                if (next > end) {
                    truncated = true;
                    return position;
                }
                position = next;
            } else {
                // An unpacked cell always takes all five bytes, so fewer than five left is a cut.
                if (end - position < 5) {
                    truncated = true;
                    return position;
                }
                for (unsigned field = 0; field < 5; ++field) {
                    offsets[field] = static_cast<int64_t>(position + field);
                }
                position += 5;
            }
            if (visitor) {
                uint8_t field[5] = {};
                for (unsigned i = 0; i < 5; ++i) {
                    // Absent fields reach the visitor as 0.
                    field[i] = offsets[i] >= 0 ? bytes[offsets[i]] : 0;
                }
                visitor->visitCell(pattern, row, channel, VxXmCell{field[0], field[1], field[2], field[3], field[4]});
            }
            const int64_t typeOffset = offsets[3];
            const int64_t paramOffset = offsets[4];
            // Only a cell with an effect byte can carry a sync; a missing parameter counts as 0.
            if (typeOffset < 0) {
                continue;
            }
            const uint8_t type = bytes[typeOffset];
            const uint8_t param = paramOffset >= 0 ? bytes[paramOffset] : 0;
            int value = -1;
            if (type == EFFECT_SYNC) {
                value = param;
            } else if (type == EFFECT_EXTENDED && (param >> 4) == 0x8) {
                value = param & 0x0F;
            }
            if (value >= 0) {
                syncs.push_back(VxXmSync{static_cast<uint16_t>(pattern), static_cast<uint16_t>(row),
                    static_cast<uint8_t>(channel), static_cast<uint8_t>(value)});
                // cells runs parallel to syncs, index for index, so each sync's effect and
                // parameter bytes can be found again in the file.
                cells.push_back(VxXmSyncCell{typeOffset, paramOffset});
            }
        }
    }
    return position;
}

unsigned VxXmReader::getOrder(unsigned index) const
{
    // Past the order table the result is 0xFFFF, which no stored entry can equal since each was
    // copied as one byte.
    return index < orderCount ? orders[index] : 0xFFFF;
}

unsigned VxXmReader::getRowCount(unsigned pattern) const
{
    return pattern < rowCounts.size() ? rowCounts[pattern] : 0;
}

const VxXmSync* VxXmReader::findRow(unsigned pattern, unsigned row, unsigned* count) const
{
    *count = 0;
    // Also gives null when patternFirst was never filled, as after a read that failed on its
    // header checks.
    if (pattern >= patternCount || patternFirst.size() != patternCount + 1) {
        return nullptr;
    }
    const auto first = syncs.begin() + patternFirst[pattern];
    const auto last = syncs.begin() + patternFirst[pattern + 1];
    // The binary search holds because readPattern appends a pattern's syncs in ascending row
    // order.
    const auto lower = std::lower_bound(first, last, row,
        [](const VxXmSync& sync, unsigned wanted) { return sync.row < wanted; });
    auto upper = lower;
    // Syncs of one row in different channels sit side by side, so the count covers them all.
    while (upper != last && upper->row == row) {
        ++upper;
    }
    if (lower == upper) {
        return nullptr;
    }
    *count = static_cast<unsigned>(upper - lower);
    return &*lower;
}
