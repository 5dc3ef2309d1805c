#pragma once
// The composer's model of a song: instruments, clips, patterns, the order
// list and the show's script, as read from a text score.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xmc {

// One synthesised instrument; every field has a usable default so a score
// only names what it changes.
struct InstrumentDef {
    std::string name;
    std::string kind = "synth";  // synth (looped), pluck (one-shot), drum
    // Tone shaping.
    std::string wave = "saw";    // sine, triangle, square, saw, pulse
    double pulseWidth = 0.25;
    double detuneCents = 0;      // second oscillator, made loop-periodic
    double cutoff = 4000;        // lowpass cut-off in Hz at the start
    double cutoffEnd = -1;       // below 0: same as cutoff
    double cutoffTime = 0.2;     // seconds for the cut-off to move half way
    double resonance = 0.7;      // lowpass Q
    double length = 0.5;         // seconds (one-shots) or loop length hint
    double decay = 0;            // amplitude time constant in seconds, 0 = none
    double drive = 0;            // soft saturation, 0 = clean: denser sound at the same peak
    // Drums.
    double toneStart = 0, toneEnd = 0, sweep = 0.05;
    double noise = 0, noiseDecay = 0.1, highpass = 0;
    // Playback.
    int volume = 64;             // sample volume 0-64
    int panning = 128;           // 0 left .. 255 right
    std::vector<std::pair<int, int>> envelope;  // (tick, 0-64) points
    int sustain = -1;            // envelope point index, -1 = none
    int fadeout = 0;
    int line = 0;
};

// One row cell of a clip: up to a few simultaneous notes (a chord spans
// consecutive channels), and a volume per cell.
struct ClipCell {
    std::vector<int> notes;  // XM note numbers, 97 = key off
    int volume = -1;         // -1 = sample default
};

struct Clip {
    std::string name;
    std::string instrument;
    int step = 1;
    int voices = 1;
    std::vector<ClipCell> cells;  // one per row (step expanded)
    int line = 0;
};

struct Placement {
    int channel = 0;  // 0-based
    std::string clip;
    int line = 0;
};

struct PatternDef {
    std::string name;
    int rows = 64;
    std::vector<Placement> placements;
    int line = 0;
};

struct ScriptEvent {
    int row = 0;
    uint8_t command = 0;
    std::string text;
    int line = 0;
};

struct OrderEntry {
    std::string pattern;
    std::vector<ScriptEvent> events;
    int line = 0;
};

struct Score {
    std::string title = "untitled";
    int speed = 6;
    int bpm = 125;
    double levelDb = 0;     // applied to every sample: the mix's master level
    std::vector<InstrumentDef> instruments;
    std::map<std::string, Clip> clips;
    std::vector<PatternDef> patterns;
    std::vector<OrderEntry> order;
};

// Parses a score. False with a "name:line: reason" message on the first fault.
bool parseScore(const std::string& text, const std::string& sourceName, Score& score,
                std::string& error);

// Checks references, channel ranges and the script's scene states (a scene is
// switched on before it is changed, off before the end, and the end comes
// last). False with a message naming the line.
bool checkScore(const Score& score, const std::string& sourceName, std::string& error);

// The command byte for a script line such as "prism on"; false if unknown.
// isToggle tells whether the command switches a scene (on/off).
bool lookupCommand(const std::string& words, uint8_t& command, bool& isToggle, bool& switchesOn);

// The scene a toggle or change command belongs to ("" for colours and end).
std::string sceneOfCommand(uint8_t command);

// XM note number of a name like "C4", "F#3", "Bb2"; 0 if not a note.
int parseNoteName(const std::string& token);

}  // namespace xmc
