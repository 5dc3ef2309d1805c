/*
 * Converts a parsed and checked Score into module bytes: buildModule renders each order entry's
 * pattern from its clip placements and script events, merges identical patterns, synthesises every
 * instrument and hands the XmModule to writeXm. Script commands go into one extra channel just
 * past the highest voice any placement uses. listScript walks the same order list to give each
 * command its playing time. Clips and patterns are looked up by name with at(), so both rely on
 * checkScore having resolved every reference.
 */
#include "XmWriter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Synth.h"

namespace xmc {
namespace {

int scriptChannelOf(const Score& score) {
    // One past the highest channel any placement's voices reach: a 3-voice clip at channel 2 fills
    // channels 2 to 4, giving 5.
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

// Only cells that hold something are made, so that equal patterns compare equal.
XmPattern fillPattern(const Score& score, const PatternDef& def, const OrderEntry& entry,
                      int scriptChannel) {
    XmPattern pattern;
    pattern.rows = static_cast<unsigned>(def.rows);
    for (const Placement& place : def.placements) {
        const Clip& clip = score.clips.at(place.clip);
        uint8_t inst = static_cast<uint8_t>(instrumentNumber(score, clip.instrument));
        for (int row = 0; row < def.rows; ++row) {
            // Clip rows repeat cyclically: a 16-cell clip in a 64-row pattern plays four times.
            const ClipCell& source = clip.cells[row % clip.cells.size()];
            for (int v = 0; v < clip.voices; ++v) {
                int note = 0;
                if (v < static_cast<int>(source.notes.size())) note = source.notes[v];
                else if (source.notes.size() == 1 && source.notes[0] == 97) note = 97;
                if (!note) continue;
                XmCell& cell = pattern.at(static_cast<unsigned>(row), static_cast<unsigned>(place.channel + v));
                cell.note = static_cast<uint8_t>(note);
                cell.instrument = note == 97 ? 0 : inst;
                if (note != 97 && source.volume >= 0)
                    cell.volume = static_cast<uint8_t>(0x10 + source.volume);
            }
        }
    }
    for (const ScriptEvent& ev : entry.events)
        pattern.effect(static_cast<unsigned>(ev.row), static_cast<unsigned>(scriptChannel), kSyncEffect,
                       ev.command);
    return pattern;
}

XmInstrument instrumentOf(const InstrumentDef& def, double levelDb) {
    SampleData rendered = renderInstrument(def, levelDb);
    XmInstrument inst;
    inst.name = def.name;
    inst.envelope = def.envelope;
    inst.sustain = def.sustain;
    inst.fadeout = static_cast<uint16_t>(def.fadeout);
    inst.sample.frames = std::move(rendered.frames);
    inst.sample.loopStart = rendered.loopStart;
    inst.sample.loopLength = rendered.loopLength;
    inst.sample.volume = static_cast<uint8_t>(def.volume);
    inst.sample.panning = static_cast<uint8_t>(def.panning);
    // The sample rate already matches this relative note at finetune 0.
    inst.sample.relativeNote = kRelativeNote;
    return inst;
}

}  // namespace

std::vector<uint8_t> buildModule(const Score& score) {
    int scriptChannel = scriptChannelOf(score);
    int channels = scriptChannel + 1;
    // For example, script channel 4 gives 5 channels, rounded up to 6.
    if (channels % 2) ++channels;  // FastTracker 2 counts channels in pairs
    std::map<std::string, const PatternDef*> patternsByName;
    for (const PatternDef& p : score.patterns) patternsByName[p.name] = &p;

    XmModule module;
    module.title = score.title;
    module.channels = static_cast<unsigned>(channels);
    module.speed = static_cast<unsigned>(score.speed);
    module.bpm = static_cast<unsigned>(score.bpm);
    for (const OrderEntry& entry : score.order) {
        XmPattern pattern = fillPattern(score, *patternsByName.at(entry.pattern), entry, scriptChannel);
        size_t index = 0;
        while (index < module.patterns.size() && !(module.patterns[index] == pattern)) ++index;
        if (index == module.patterns.size()) module.patterns.push_back(std::move(pattern));
        module.orders.push_back(static_cast<uint8_t>(index));
    }
    for (const InstrumentDef& inst : score.instruments)
        module.instruments.push_back(instrumentOf(inst, score.levelDb));
    return writeXm(module);
}

std::vector<ScriptLine> listScript(const Score& score) {
    std::map<std::string, int> rowsOf;
    for (const PatternDef& p : score.patterns) rowsOf[p.name] = p.rows;
    std::vector<ScriptLine> lines;
    // A tick lasts 2.5 / bpm seconds, so speed 6 at 125 bpm gives 0.12 seconds per row.
    double secondsPerRow = score.speed * 2.5 / score.bpm;
    long rowsBefore = 0;
    for (size_t i = 0; i < score.order.size(); ++i) {
        const OrderEntry& entry = score.order[i];
        for (const ScriptEvent& ev : entry.events)
            lines.push_back({(rowsBefore + ev.row) * secondsPerRow, static_cast<int>(i), ev.row,
                             ev.command, ev.text});
        // Added after the entry's events, so each event's time counts the rows of every earlier
        // entry only.
        rowsBefore += rowsOf[entry.pattern];
    }
    return lines;
}

}  // namespace xmc
