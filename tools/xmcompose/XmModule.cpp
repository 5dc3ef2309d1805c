/*
 * Serialises an XmModule into FastTracker 2 extended-module bytes, little-endian, in one growing
 * ByteWriter buffer. writeXm writes the fixed header and the order table, then each pattern as a
 * short header followed by the cells packPattern produces, then every instrument with its single
 * sample through writeInstrument. XmPattern's note and effect helpers fill a sparse map of cells,
 * and any cell absent from that map is written as empty.
 */
#include "XmModule.h"

namespace xmc {
namespace {

class ByteWriter {
public:
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    // Pads with zero bytes or cuts to exactly width, so a 30-character title still takes 20 bytes.
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> packPattern(const XmPattern& pattern, unsigned channels, XmPacking packing) {
    ByteWriter out;
    const XmCell empty;
    for (unsigned row = 0; row < pattern.rows; ++row) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            const auto found = pattern.cells.find({row, channel});
            const XmCell& c = found != pattern.cells.end() ? found->second : empty;
            // A cell whose hasParam is false writes parameter 0, so packed output drops its
            // parameter byte while unpacked output still holds all five bytes.
            const uint8_t param = c.hasParam ? c.param : 0;
            if (packing == XM_UNPACKED) {
                out.u8(c.note);
                out.u8(c.instrument);
                out.u8(c.volume);
                out.u8(c.effect);
                out.u8(param);
                continue;
            }
            // Bit 0x80 marks the byte as a mask and each lower bit says one field follows; an
            // empty cell packs to the single byte 0x80, a note-only cell to two bytes.
            uint8_t mask = 0x80;
            if (c.note) mask |= 0x01;
            if (c.instrument) mask |= 0x02;
            if (c.volume) mask |= 0x04;
            if (c.effect) mask |= 0x08;
            if (param) mask |= 0x10;
            out.u8(mask);
            if (c.note) out.u8(c.note);
            if (c.instrument) out.u8(c.instrument);
            if (c.volume) out.u8(c.volume);
            if (c.effect) out.u8(c.effect);
            if (param) out.u8(param);
        }
    }
    return out.bytes;
}

void writeInstrument(ByteWriter& out, const XmInstrument& inst) {
    out.u32(263);
    out.text(inst.name, 22);
    out.u8(0);
    out.u16(1);
    out.u32(40);
    out.zeros(96);  // every note plays sample 0
    for (size_t i = 0; i < 12; ++i) {
        out.u16(i < inst.envelope.size() ? inst.envelope[i].first : 0);
        out.u16(i < inst.envelope.size() ? inst.envelope[i].second : 0);
    }
    out.zeros(48);  // no panning envelope
    out.u8(static_cast<uint32_t>(inst.envelope.size()));
    out.u8(0);
    // A sustain of -1 writes point 0 here, which stays inert because the sustain bit of volumeType
    // is left clear below.
    out.u8(inst.sustain < 0 ? 0 : inst.sustain);
    out.u8(0);
    out.u8(0);
    out.zeros(3);
    uint8_t volumeType = 0;
    // Bit 1 switches the volume envelope on and bit 2 its sustain point; an empty envelope leaves
    // both off.
    if (!inst.envelope.empty()) volumeType |= 1;
    if (inst.sustain >= 0) volumeType |= 2;
    out.u8(volumeType);
    out.u8(0);
    out.zeros(4);  // no auto-vibrato
    out.u16(inst.fadeout);
    out.zeros(22);
    // Sample header: lengths in bytes, then the frames delta-coded.
    const XmSample& sample = inst.sample;
    const uint32_t frameBytes = sample.eightBit ? 1 : 2;
    // Lengths are in bytes, so 1000 sixteen-bit frames are written as 2000, and a loop start of 10
    // frames as 20.
    out.u32(static_cast<uint32_t>(sample.frames.size()) * frameBytes);
    out.u32(sample.loopStart * frameBytes);
    out.u32(sample.loopLength * frameBytes);
    out.u8(sample.volume);
    out.u8(0);  // finetune
    // Bit 0 selects a forward loop when loopLength is non-zero; 0x10 marks 16-bit data.
    out.u8((sample.loopLength ? 1 : 0) | (sample.eightBit ? 0 : 0x10));
    out.u8(sample.panning);
    out.u8(static_cast<uint8_t>(sample.relativeNote));
    out.u8(0);
    out.text(inst.name, 22);
    int16_t previous = 0;
    // Each frame is stored as its difference from the previous one: frames 100 then 90 become 100
    // and -10, written as 0x0064 and 0xFFF6; in 8-bit mode only the low byte of each difference is
    // kept.
    for (int16_t v : sample.frames) {
        const int16_t delta = static_cast<int16_t>(v - previous);
        if (sample.eightBit) out.u8(static_cast<uint16_t>(delta) & 0xFF);
        else out.u16(static_cast<uint16_t>(delta));
        previous = v;
    }
}

}  // namespace

void XmPattern::note(unsigned row, unsigned channel, uint8_t key, uint8_t instrument) {
    // Only note and instrument change; a volume or effect already in the cell stays.
    XmCell& cell = at(row, channel);
    cell.note = key;
    cell.instrument = instrument;
}

void XmPattern::effect(unsigned row, unsigned channel, uint8_t type, uint8_t param) {
    // hasParam is left untouched, so a newly made cell keeps its default of writing the parameter.
    XmCell& cell = at(row, channel);
    cell.effect = type;
    cell.param = param;
}

std::vector<uint8_t> writeXm(const XmModule& module, XmPacking packing) {
    ByteWriter out;
    out.text("Extended Module: ", 17);
    out.text(module.title, 20);
    out.u8(0x1A);
    out.text(module.tracker, 20);
    out.u16(0x0104);
    out.u32(276);
    out.u16(static_cast<uint32_t>(module.orders.size()));
    out.u16(module.restart);
    out.u16(module.channels);
    out.u16(static_cast<uint32_t>(module.patterns.size()));
    out.u16(static_cast<uint32_t>(module.instruments.size()));
    out.u16(1);  // linear frequency table
    out.u16(module.speed);
    out.u16(module.bpm);
    // The order table always takes 256 bytes, zero after the last used entry.
    for (size_t i = 0; i < 256; ++i) out.u8(i < module.orders.size() ? module.orders[i] : 0);
    for (const XmPattern& pattern : module.patterns) {
        const std::vector<uint8_t> data = packPattern(pattern, module.channels, packing);
        out.u32(9);
        out.u8(0);
        out.u16(pattern.rows);
        out.u16(static_cast<uint32_t>(data.size()));
        out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    }
    for (const XmInstrument& inst : module.instruments) writeInstrument(out, inst);
    return out.bytes;
}

}  // namespace xmc
