#include "XmWriter.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Synth.h"

namespace xmc {
namespace {

struct Cell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

class ByteWriter {
public:
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    std::vector<uint8_t> bytes;
};

int scriptChannelOf(const Score& score) {
    int used = 0;
    for (const PatternDef& p : score.patterns)
        for (const Placement& place : p.placements)
            used = std::max(used, place.channel + score.clips.at(place.clip).voices);
    return used;
}

int instrumentNumber(const Score& score, const std::string& name) {
    for (size_t i = 0; i < score.instruments.size(); ++i)
        if (score.instruments[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<uint8_t> packPattern(const std::vector<Cell>& cells) {
    std::vector<uint8_t> packed;
    for (const Cell& c : cells) {
        uint8_t mask = 0x80;
        if (c.note) mask |= 0x01;
        if (c.instrument) mask |= 0x02;
        if (c.volume) mask |= 0x04;
        if (c.effect) mask |= 0x08;
        if (c.param) mask |= 0x10;
        packed.push_back(mask);
        if (c.note) packed.push_back(c.note);
        if (c.instrument) packed.push_back(c.instrument);
        if (c.volume) packed.push_back(c.volume);
        if (c.effect) packed.push_back(c.effect);
        if (c.param) packed.push_back(c.param);
    }
    return packed;
}

std::vector<Cell> fillPattern(const Score& score, const PatternDef& pattern,
                              const OrderEntry& entry, int channels, int scriptChannel) {
    std::vector<Cell> cells(static_cast<size_t>(pattern.rows) * channels);
    for (const Placement& place : pattern.placements) {
        const Clip& clip = score.clips.at(place.clip);
        uint8_t inst = static_cast<uint8_t>(instrumentNumber(score, clip.instrument));
        for (int row = 0; row < pattern.rows; ++row) {
            const ClipCell& source = clip.cells[row % clip.cells.size()];
            for (int v = 0; v < clip.voices; ++v) {
                Cell& cell = cells[static_cast<size_t>(row) * channels + place.channel + v];
                int note = 0;
                if (v < static_cast<int>(source.notes.size())) note = source.notes[v];
                else if (source.notes.size() == 1 && source.notes[0] == 97) note = 97;
                if (note) {
                    cell.note = static_cast<uint8_t>(note);
                    cell.instrument = note == 97 ? 0 : inst;
                }
                if (note && note != 97 && source.volume >= 0)
                    cell.volume = static_cast<uint8_t>(0x10 + source.volume);
            }
        }
    }
    for (const ScriptEvent& ev : entry.events) {
        Cell& cell = cells[static_cast<size_t>(ev.row) * channels + scriptChannel];
        cell.effect = kSyncEffect;
        cell.param = ev.command;
    }
    return cells;
}

void writeInstrument(ByteWriter& out, const InstrumentDef& inst, double levelDb) {
    SampleData sample = renderInstrument(inst, levelDb);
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
    out.u8(inst.sustain < 0 ? 0 : inst.sustain);
    out.u8(0);
    out.u8(0);
    out.zeros(3);
    uint8_t volumeType = 0;
    if (!inst.envelope.empty()) volumeType |= 1;
    if (inst.sustain >= 0) volumeType |= 2;
    out.u8(volumeType);
    out.u8(0);
    out.zeros(4);  // no auto-vibrato
    out.u16(inst.fadeout);
    out.zeros(22);
    // Sample header: lengths in bytes, 16-bit samples.
    uint32_t frames = static_cast<uint32_t>(sample.frames.size());
    out.u32(frames * 2);
    out.u32(sample.loopStart * 2);
    out.u32(sample.loopLength * 2);
    out.u8(inst.volume);
    out.u8(0);  // finetune: the sample rate already matches relative note 28
    out.u8((sample.loopLength ? 1 : 0) | 0x10);
    out.u8(inst.panning);
    out.u8(kRelativeNote);
    out.u8(0);
    out.text(inst.name, 22);
    int16_t previous = 0;
    for (int16_t v : sample.frames) {
        out.u16(static_cast<uint16_t>(static_cast<int16_t>(v - previous)));
        previous = v;
    }
}

}  // namespace

std::vector<uint8_t> buildModule(const Score& score) {
    int scriptChannel = scriptChannelOf(score);
    int channels = scriptChannel + 1;
    if (channels % 2) ++channels;  // FastTracker 2 counts channels in pairs
    std::map<std::string, const PatternDef*> patternsByName;
    for (const PatternDef& p : score.patterns) patternsByName[p.name] = &p;

    std::vector<std::vector<uint8_t>> patterns;
    std::vector<int> rows;
    std::vector<uint8_t> order;
    for (const OrderEntry& entry : score.order) {
        const PatternDef& def = *patternsByName.at(entry.pattern);
        std::vector<uint8_t> packed =
            packPattern(fillPattern(score, def, entry, channels, scriptChannel));
        size_t index = 0;
        while (index < patterns.size() && !(patterns[index] == packed && rows[index] == def.rows))
            ++index;
        if (index == patterns.size()) {
            patterns.push_back(packed);
            rows.push_back(def.rows);
        }
        order.push_back(static_cast<uint8_t>(index));
    }

    ByteWriter out;
    out.text("Extended Module: ", 17);
    out.text(score.title, 20);
    out.u8(0x1A);
    out.text("xmcompose", 20);
    out.u16(0x0104);
    out.u32(276);
    out.u16(static_cast<uint32_t>(order.size()));
    out.u16(0);  // restart position
    out.u16(channels);
    out.u16(static_cast<uint32_t>(patterns.size()));
    out.u16(static_cast<uint32_t>(score.instruments.size()));
    out.u16(1);  // linear frequency table
    out.u16(score.speed);
    out.u16(score.bpm);
    for (size_t i = 0; i < 256; ++i) out.u8(i < order.size() ? order[i] : 0);
    for (size_t i = 0; i < patterns.size(); ++i) {
        out.u32(9);
        out.u8(0);
        out.u16(rows[i]);
        out.u16(static_cast<uint32_t>(patterns[i].size()));
        out.bytes.insert(out.bytes.end(), patterns[i].begin(), patterns[i].end());
    }
    for (const InstrumentDef& inst : score.instruments) writeInstrument(out, inst, score.levelDb);
    return out.bytes;
}

std::vector<ScriptLine> listScript(const Score& score) {
    std::map<std::string, int> rowsOf;
    for (const PatternDef& p : score.patterns) rowsOf[p.name] = p.rows;
    std::vector<ScriptLine> lines;
    double secondsPerRow = score.speed * 2.5 / score.bpm;
    long rowsBefore = 0;
    for (size_t i = 0; i < score.order.size(); ++i) {
        const OrderEntry& entry = score.order[i];
        for (const ScriptEvent& ev : entry.events)
            lines.push_back({(rowsBefore + ev.row) * secondsPerRow, static_cast<int>(i), ev.row,
                             ev.command, ev.text});
        rowsBefore += rowsOf[entry.pattern];
    }
    return lines;
}

}  // namespace xmc
