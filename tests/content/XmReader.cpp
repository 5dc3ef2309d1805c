/*
 * Parses an XM module byte by byte into an XmSong. It checks the signature and version, reads the
 * header and order list, and unpacks each pattern's cells. It then lays the cells out in
 * order-list sequence with the time each row plays. Bytes is a little-endian cursor that the whole
 * parse moves forward, and every failure returns false with its reason in error.
 */
#include "XmReader.h"

#include <cstring>

namespace {

// A little-endian cursor over the input: at is the next byte to read, and has(n) tells whether n
// more bytes remain.
class Bytes {
public:
    explicit Bytes(const std::vector<uint8_t>& data) : data(data) {}
    bool has(size_t n) const { return at + n <= data.size(); }
    uint32_t u8() { return data[at++]; }
    // The low byte is read in its own statement first, so the evaluation order of the expression
    // cannot swap the two bytes.
    uint32_t u16() { uint32_t v = u8(); return v | (u8() << 8); }
    uint32_t u32() { uint32_t v = u16(); return v | (u16() << 16); }
    const std::vector<uint8_t>& data;
    size_t at = 0;
};

}  // namespace

bool readXm(const std::vector<uint8_t>& bytes, XmSong& song, std::string& error) {
    song = XmSong();
    Bytes in(bytes);
    if (bytes.size() < 80 || std::memcmp(bytes.data(), "Extended Module: ", 17) != 0) {
        error = "no XM signature";
        return false;
    }
    // The XM layout puts the version word at offset 58 and the header size right after it. The
    // header size counts from its own first byte, so headerStart + headerSize is where the first
    // pattern starts.
    in.at = 58;
    if (in.u16() != 0x0104) {
        error = "not version 1.04";
        return false;
    }
    size_t headerStart = in.at;
    uint32_t headerSize = in.u32();
    uint32_t length = in.u16();
    in.u16();  // restart position
    song.channels = static_cast<int>(in.u16());
    song.patterns = static_cast<int>(in.u16());
    song.instruments = static_cast<int>(in.u16());
    in.u16();  // flags
    song.speed = static_cast<int>(in.u16());
    song.bpm = static_cast<int>(in.u16());
    // Allows at most 256 orders and 1 to 32 channels. A non-zero bpm keeps the row time below
    // finite.
    if (length == 0 || length > 256 || song.channels < 1 || song.channels > 32 || song.bpm == 0) {
        error = "bad header values";
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) song.order.push_back(static_cast<int>(bytes[in.at + i]));
    // Jumps by the header size rather than by the order count, so a header longer than the fields
    // read here is skipped whole.
    in.at = headerStart + headerSize;
    std::vector<std::vector<XmCell>> patterns;
    std::vector<int> rows;
    for (int p = 0; p < song.patterns; ++p) {
        // A pattern header has at least 9 bytes: size, packing type, row count and packed size. A
        // larger size is honoured by jumping to start + size.
        if (!in.has(9)) {
            error = "pattern " + std::to_string(p) + " header cut short";
            return false;
        }
        size_t start = in.at;
        uint32_t size = in.u32();
        in.u8();
        int count = static_cast<int>(in.u16());
        uint32_t packedSize = in.u16();
        in.at = start + size;
        if (!in.has(packedSize)) {
            error = "pattern " + std::to_string(p) + " data cut short";
            return false;
        }
        size_t end = in.at + packedSize;
        std::vector<XmCell> cells;
        for (int row = 0; row < count; ++row) {
            for (int ch = 0; ch < song.channels; ++ch) {
                if (in.at >= end) {
                    error = "pattern " + std::to_string(p) + " has fewer cells than rows";
                    return false;
                }
                XmCell cell;
                cell.row = row;
                cell.channel = ch;
                uint32_t first = in.u8();
                // If the top bit of the first byte is set, the byte is a mask of which of note,
                // instrument, volume, effect and param follow. Otherwise the byte is the note
                // itself and the other four fields follow, as with mask 0x1F. For example, 0x83
                // brings a note and an instrument.
                uint32_t mask = (first & 0x80) ? first : 0x1F;
                if (!(first & 0x80)) cell.note = static_cast<uint8_t>(first);
                else if ((mask & 1) && in.at < end) cell.note = static_cast<uint8_t>(in.u8());
                if ((mask & 2) && in.at < end) cell.instrument = static_cast<uint8_t>(in.u8());
                if ((mask & 4) && in.at < end) cell.volume = static_cast<uint8_t>(in.u8());
                if ((mask & 8) && in.at < end) cell.effect = static_cast<uint8_t>(in.u8());
                if ((mask & 16) && in.at < end) cell.param = static_cast<uint8_t>(in.u8());
                if (cell.effect == 0x0B || cell.effect == 0x0D || cell.effect == 0x0F) {
                    error = "speed change or jump in pattern " + std::to_string(p);
                    return false;
                }
                // Only cells with a non-zero field are kept, but an empty cell still uses its
                // byte.
                if (cell.note || cell.instrument || cell.volume || cell.effect || cell.param)
                    cells.push_back(cell);
            }
        }
        // The packed data must be used up exactly; spare bytes mean the rows and channels do not
        // account for all of the data.
        if (in.at != end) {
            error = "pattern " + std::to_string(p) + " has bytes left over";
            return false;
        }
        patterns.push_back(cells);
        rows.push_back(count);
    }
    // A row lasts speed ticks of 2.5 / bpm seconds, so at speed 6 and bpm 125 a row is 0.12 s.
    double secondsPerRow = song.speed * 2.5 / song.bpm;
    long rowsBefore = 0;
    // Each order entry copies its pattern's cells with the order index and an absolute time, then
    // advances rowsBefore by that pattern's row count. With a 64-row pattern in order 0, row 4 of
    // order 1 is at 68 × 0.12 = 8.16 s.
    for (size_t i = 0; i < song.order.size(); ++i) {
        int p = song.order[i];
        if (p >= song.patterns) {
            error = "order " + std::to_string(i) + " names a missing pattern";
            return false;
        }
        for (XmCell cell : patterns[p]) {
            cell.order = static_cast<int>(i);
            cell.seconds = (rowsBefore + cell.row) * secondsPerRow;
            song.cells.push_back(cell);
        }
        rowsBefore += rows[p];
    }
    song.seconds = rowsBefore * secondsPerRow;
    return true;
}
