/*
 * Parses a line-based score text into a Score and then checks it as a whole. parseScore reads each
 * line once: an unindented keyword line (title, speed, bpm, level, instrument, clip, pattern,
 * song) sets a global value or opens a section, and indented lines add cells to the open clip,
 * channel placements to the open pattern, or order entries and their row-numbered commands to the
 * song. It checks each line only on its own. checkScore runs afterwards to resolve names across
 * sections, count channel use and replay the script so that toggles, word counts and the final end
 * agree. Both report only the first problem, prefixed with source and line.
 */
#include "Score.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace xmc {
namespace {

// One scripted command: entries with verb on/off match "<scene> on" and "<scene> off", others
// match "<scene> <verb>", or just the verb when scene is empty; command is the byte lookupCommand
// returns.
struct CommandName {
    const char* scene;  // toggled or changed scene, "" for none
    const char* verb;   // "on/off" for toggles
    uint8_t command;
};

// The show's vocabulary: every scene command by name.
const CommandName kCommands[] = {
    {"", "end", 0},
    {"prism", "on/off", 1},      {"prism", "phase", 2},
    {"wrong", "on/off", 3},      {"iwin", "on/off", 4},
    {"logo", "on/off", 5},       {"presents", "on/off", 6},
    {"blobs", "on/off", 7},      {"blobs", "reverse", 8},
    {"blobs", "wire", 9},        {"words", "on/off", 10},
    {"words", "next", 11},       {"title", "on/off", 12},
    {"blobs", "light", 13},      {"blobs", "freeze", 14},
    {"stars", "on/off", 15},     {"quenvar", "on/off", 16},
    {"locks", "on/off", 17},     {"stars", "advance", 18},
    {"fennoch", "on/off", 19},   {"umbrast", "on/off", 20},
    {"keltrix", "on/off", 21},   {"sovane", "on/off", 22},
    {"locks", "speed", 23},      {"tolvin", "on/off", 24},
    {"dorvash", "on/off", 25},   {"", "clear darkgreen", 26},
    {"", "clear orange", 27},    {"", "nothing", 28},
    {"pelgrun", "on/off", 29},   {"flash", "on/off", 30},
    {"flash", "step", 31},
};

// Splits on any run of whitespace, so leading indentation and repeated spaces yield no empty
// words.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// "#" opens a comment at the start of a line or after a space, so that
// sharps such as "G#3" stay notes.
std::string stripComment(const std::string& raw) {
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1]))))
            return raw.substr(0, i);
    return raw;
}

std::string where(const std::string& source, int line) {
    return source + ":" + std::to_string(line) + ": ";
}

// Accepts only text that strtod consumes entirely, so "1.5" passes and "1.5x" fails; the empty
// check matters because strtod would leave end at the terminator and report success.
bool toNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Integral values written as decimals pass: "3.0" gives 3, while "3.5" fails the round-trip
// comparison.
bool toInt(const std::string& text, int& value) {
    double d = 0;
    if (!toNumber(text, d) || d != static_cast<int>(d)) return false;
    value = static_cast<int>(d);
    return true;
}

// Reads comma-separated tick:value pairs, e.g. "0:64,10:32,40:0" gives three points; ticks must
// start at 0 and strictly rise, values lie in 0 to 64, and there may be 1 to 12 points.
bool parseEnvelope(const std::string& text, std::vector<std::pair<int, int>>& points) {
    points.clear();
    std::istringstream in(text);
    std::string pair;
    while (std::getline(in, pair, ',')) {
        size_t colon = pair.find(':');
        int tick = 0, value = 0;
        if (colon == std::string::npos || !toInt(pair.substr(0, colon), tick) ||
            !toInt(pair.substr(colon + 1), value))
            return false;
        if (value < 0 || value > 64 || tick < 0) return false;
        if (!points.empty() && tick <= points.back().first) return false;
        points.emplace_back(tick, value);
    }
    return !points.empty() && points.size() <= 12 && points.front().first == 0;
}

// Applies one key=value setting and returns false for an unknown key, an unparsable value or an
// out-of-range value; in the last case the value is still stored, so the caller must treat false
// as fatal, as parseScore does.
bool setInstrumentField(InstrumentDef& inst, const std::string& key, const std::string& value) {
    double d = 0;
    if (key == "wave") {
        static const std::set<std::string> waves = {"sine", "triangle", "square", "saw", "pulse"};
        inst.wave = value;
        return waves.count(value) != 0;
    }
    if (key == "env") return parseEnvelope(value, inst.envelope);
    // Every remaining key needs a numeric value, so even the integer keys reject non-numbers here
    // before their own whole-number test.
    if (!toNumber(value, d)) return false;
    struct Field { const char* key; double* target; double low, high; };
    const Field fields[] = {
        {"width", &inst.pulseWidth, 0.01, 0.99},   {"detune", &inst.detuneCents, 0, 100},
        {"cutoff", &inst.cutoff, 20, 20000},       {"cutoffend", &inst.cutoffEnd, 20, 20000},
        {"cutofftime", &inst.cutoffTime, 0.001, 10}, {"q", &inst.resonance, 0.3, 8},
        {"length", &inst.length, 0.01, 4},         {"decay", &inst.decay, 0, 10},
        {"tone", &inst.toneStart, 0, 10000},       {"toneend", &inst.toneEnd, 0, 10000},
        {"sweep", &inst.sweep, 0.001, 2},          {"noise", &inst.noise, 0, 1},
        {"noisedecay", &inst.noiseDecay, 0.001, 4}, {"highpass", &inst.highpass, 0, 15000},
        {"drive", &inst.drive, 0, 20},
    };
    for (const Field& f : fields) {
        if (key == f.key) {
            *f.target = d;
            // Ranges are inclusive, e.g. q=8 passes and q=8.5 fails.
            return d >= f.low && d <= f.high;
        }
    }
    struct IntField { const char* key; int* target; int low, high; };
    const IntField ints[] = {
        {"volume", &inst.volume, 0, 64}, {"pan", &inst.panning, 0, 255},
        {"sustain", &inst.sustain, 0, 11}, {"fadeout", &inst.fadeout, 0, 4095},
    };
    for (const IntField& f : ints) {
        if (key == f.key) {
            int n = 0;
            if (!toInt(value, n)) return false;
            *f.target = n;
            return n >= f.low && n <= f.high;
        }
    }
    return false;
}

// One clip token: ".", "-", "x", a note or a chord "A3+C4+E4", each with an
// optional "@volume".
bool parseCell(const std::string& token, ClipCell& cell, int& voices) {
    // Splits off the "@volume" suffix first, e.g. "A3+C4@40" gives body "A3+C4" and volume 40 (0
    // to 64); ".@40" is rejected, since a rest is accepted only without a suffix.
    std::string body = token;
    size_t at = token.find('@');
    if (at != std::string::npos) {
        body = token.substr(0, at);
        if (!toInt(token.substr(at + 1), cell.volume) || cell.volume < 0 || cell.volume > 64)
            return false;
    }
    if (body == ".") return at == std::string::npos;
    if (body == "-") {
        // 97 lies outside the 1 to 96 range that parseNoteName produces.
        cell.notes.push_back(97);
        return true;
    }
    if (body == "x") {
        cell.notes.push_back(49);  // C4: drums play at their own rate
        return true;
    }
    std::istringstream in(body);
    std::string part;
    // Each '+'-separated part must be a valid note name; an empty part, as in "A3++C4", gives 0
    // and fails the cell.
    while (std::getline(in, part, '+')) {
        int note = parseNoteName(part);
        if (note == 0) return false;
        cell.notes.push_back(note);
    }
    if (cell.notes.empty()) return false;
    // Voices tracks the widest chord in the clip, and checkScore later reserves that many
    // consecutive channels per placement. Rests, '-' and 'x' return before this and never widen
    // it.
    if (static_cast<int>(cell.notes.size()) > voices) voices = static_cast<int>(cell.notes.size());
    return true;
}

}  // namespace

// Returns 1 + octave*12 + semitone, or 0 when invalid: "A3" gives 1+36+9 = 46, "C#4" gives 1+48+1
// = 50, and "Cb0" gives 0, which falls below the range and is rejected. The octave is one digit,
// and only a lowercase b after the letter means flat.
int parseNoteName(const std::string& token) {
    if (token.size() < 2) return 0;
    static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = offsets[letter - 'A'];
    size_t pos = 1;
    if (token[pos] == '#') { ++semitone; ++pos; }
    else if (token[pos] == 'b') { --semitone; ++pos; }
    if (pos + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[pos]))) return 0;
    int octave = token[pos] - '0';
    int note = 1 + octave * 12 + semitone;
    return (note >= 1 && note <= 96) ? note : 0;
}

// Returns the first table entry whose phrase equals words exactly, e.g. "blobs wire" gives 9 as a
// non-toggle and "stars off" gives 15 with switchesOn false; the outputs stay unchanged when
// nothing matches.
bool lookupCommand(const std::string& words, uint8_t& command, bool& isToggle, bool& switchesOn) {
    for (const CommandName& c : kCommands) {
        std::string verb = c.verb;
        std::string scene = c.scene;
        if (verb == "on/off") {
            if (words == scene + " on" || words == scene + " off") {
                command = c.command;
                isToggle = true;
                switchesOn = words == scene + " on";
                return true;
            }
        } else if (words == (scene.empty() ? verb : scene + " " + verb)) {
            command = c.command;
            isToggle = false;
            switchesOn = false;
            return true;
        }
    }
    return false;
}

// Gives "" both for sceneless commands such as end and for bytes not in the table.
std::string sceneOfCommand(uint8_t command) {
    for (const CommandName& c : kCommands)
        if (c.command == command) return c.scene;
    return "";
}

bool parseScore(const std::string& text, const std::string& source, Score& score,
                std::string& error) {
    // Resets score so nothing from an earlier call survives; on failure it keeps whatever this
    // text filled in before the bad line.
    score = Score();
    enum class Section { None, Clip, Pattern, Song } section = Section::None;
    Clip* clip = nullptr;
    PatternDef* pattern = nullptr;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = where(source, lineNo) + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = stripComment(raw);
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        // Indentation is judged on the comment-stripped line, which is nonempty here since it has
        // words.
        bool indented = std::isspace(static_cast<unsigned char>(line[0])) != 0;
        // Any unindented line closes the open section, so a later indented line cannot reach an
        // earlier clip or pattern.
        if (!indented) {
            section = Section::None;
            clip = nullptr;
            pattern = nullptr;
            const std::string& key = words[0];
            if (key == "title") {
                // Keeps the rest of the line after the keyword, inner spaces included, then trims
                // both ends, so titles may hold several words.
                score.title = line.substr(line.find("title") + 5);
                score.title.erase(0, score.title.find_first_not_of(" \t"));
                score.title.erase(score.title.find_last_not_of(" \t\r") + 1);
            } else if (key == "speed" || key == "bpm") {
                int n = 0;
                if (words.size() != 2 || !toInt(words[1], n)) return fail("expected: " + key + " <number>");
                if (key == "speed" && (n < 1 || n > 31)) return fail("speed must be 1 to 31");
                if (key == "bpm" && (n < 32 || n > 255)) return fail("bpm must be 32 to 255");
                (key == "speed" ? score.speed : score.bpm) = n;
            } else if (key == "level") {
                double db = 0;
                if (words.size() != 2 || !toNumber(words[1], db) || db < -24 || db > 0)
                    return fail("expected: level <dB from -24 to 0>");
                score.levelDb = db;
            } else if (key == "instrument") {
                if (words.size() < 3) return fail("expected: instrument <name> <synth|pluck|drum> key=value...");
                InstrumentDef inst;
                inst.name = words[1];
                inst.kind = words[2];
                inst.line = lineNo;
                if (inst.kind != "synth" && inst.kind != "pluck" && inst.kind != "drum")
                    return fail("unknown instrument kind '" + inst.kind + "'");
                for (const InstrumentDef& other : score.instruments)
                    if (other.name == inst.name) return fail("instrument '" + inst.name + "' defined twice");
                for (size_t i = 3; i < words.size(); ++i) {
                    size_t eq = words[i].find('=');
                    if (eq == std::string::npos) return fail("expected key=value, got '" + words[i] + "'");
                    if (!setInstrumentField(inst, words[i].substr(0, eq), words[i].substr(eq + 1)))
                        return fail("bad instrument setting '" + words[i] + "'");
                }
                // Sustain indexes an envelope point, so it must be below their count: with three
                // points it may be 0 to 2.
                if (inst.sustain >= static_cast<int>(inst.envelope.size()))
                    return fail("sustain point beyond the envelope");
                score.instruments.push_back(inst);
            } else if (key == "clip") {
                if (words.size() < 3) return fail("expected: clip <name> <instrument> [step=N]");
                if (score.clips.count(words[1])) return fail("clip '" + words[1] + "' defined twice");
                Clip c;
                c.name = words[1];
                c.instrument = words[2];
                c.line = lineNo;
                for (size_t i = 3; i < words.size(); ++i) {
                    if (words[i].rfind("step=", 0) != 0 || !toInt(words[i].substr(5), c.step) ||
                        c.step < 1 || c.step > 64)
                        return fail("bad clip setting '" + words[i] + "'");
                }
                // Pointers into a std::map stay valid as later clips are inserted, so clip can be
                // kept for the indented lines.
                clip = &(score.clips[c.name] = c);
                section = Section::Clip;
            } else if (key == "pattern") {
                if (words.size() < 2 || words.size() > 3) return fail("expected: pattern <name> [rows=N]");
                PatternDef p;
                p.name = words[1];
                p.line = lineNo;
                if (words.size() == 3 && (words[2].rfind("rows=", 0) != 0 ||
                                          !toInt(words[2].substr(5), p.rows) || p.rows < 1 ||
                                          p.rows > 256))
                    return fail("bad pattern setting '" + words[2] + "'");
                for (const PatternDef& other : score.patterns)
                    if (other.name == p.name) return fail("pattern '" + p.name + "' defined twice");
                score.patterns.push_back(p);
                // The vector can reallocate only on the next pattern's push_back, and that happens
                // after this pointer was reset by that unindented line.
                pattern = &score.patterns.back();
                section = Section::Pattern;
            } else if (key == "song") {
                if (words.size() != 1) return fail("expected: song");
                section = Section::Song;
            } else {
                return fail("unknown keyword '" + key + "'");
            }
            continue;
        }
        switch (section) {
        case Section::None:
            return fail("indented line outside a clip, pattern or song");
        case Section::Clip:
            for (const std::string& token : words) {
                if (token == "|") continue;
                ClipCell cell;
                if (!parseCell(token, cell, clip->voices))
                    return fail("bad note '" + token + "' in clip '" + clip->name + "'");
                clip->cells.push_back(cell);
                // Pads each written cell with step-1 empty cells: with step=4, "C4 ." yields C4,
                // three empty cells, the rest and three more, eight cells in all. '|' tokens are
                // skipped and add no cells.
                for (int i = 1; i < clip->step; ++i) clip->cells.push_back(ClipCell());
            }
            break;
        case Section::Pattern: {
            if (words.size() != 2) return fail("expected: <channel> <clip>");
            Placement place;
            if (!toInt(words[0], place.channel) || place.channel < 1 || place.channel > 31)
                return fail("bad channel '" + words[0] + "'");
            // Channels are written 1 to 31 and stored from 0.
            place.channel -= 1;
            place.clip = words[1];
            place.line = lineNo;
            pattern->placements.push_back(place);
            break;
        }
        case Section::Song: {
            int row = 0;
            // A line not starting with an integer names the next pattern in the order; otherwise
            // it is a script command for a row of the latest order entry.
            if (!toInt(words[0], row)) {
                if (words.size() != 1) return fail("expected a pattern name or '<row> <command>'");
                OrderEntry entry;
                entry.pattern = words[0];
                entry.line = lineNo;
                score.order.push_back(entry);
                break;
            }
            if (score.order.empty()) return fail("script line before the first pattern of the song");
            ScriptEvent ev;
            ev.row = row;
            ev.line = lineNo;
            // Rejoins the words with single spaces so commands match the table however they were
            // spaced.
            for (size_t i = 1; i < words.size(); ++i) ev.text += (i > 1 ? " " : "") + words[i];
            bool toggle = false, on = false;
            if (!lookupCommand(ev.text, ev.command, toggle, on))
                return fail("unknown script command '" + ev.text + "'");
            std::vector<ScriptEvent>& events = score.order.back().events;
            if (!events.empty() && events.back().row >= row)
                return fail("script rows must rise within a pattern (one command per row)");
            events.push_back(ev);
            break;
        }
        }
    }
    return true;
}

// Validates what parseScore cannot check line by line: instruments and clips first, then patterns,
// then the song script, failing on the first problem found.
bool checkScore(const Score& score, const std::string& source, std::string& error) {
    auto fail = [&](int line, const std::string& why) {
        error = where(source, line) + why;
        return false;
    };
    std::set<std::string> instruments;
    for (const InstrumentDef& inst : score.instruments) instruments.insert(inst.name);
    for (const auto& item : score.clips) {
        const Clip& c = item.second;
        if (!instruments.count(c.instrument))
            return fail(c.line, "clip '" + c.name + "' uses unknown instrument '" + c.instrument + "'");
        if (c.cells.empty()) return fail(c.line, "clip '" + c.name + "' has no notes");
    }
    std::map<std::string, const PatternDef*> patterns;
    for (const PatternDef& p : score.patterns) {
        patterns[p.name] = &p;
        // Marks channels taken within this pattern: a placement on stored channel c with a clip of
        // v voices claims c to c+v-1, e.g. written channel 30 (stored 29) with a three-voice clip
        // reaches 31 and fails.
        std::vector<bool> used(32, false);
        for (const Placement& place : p.placements) {
            auto found = score.clips.find(place.clip);
            if (found == score.clips.end()) return fail(place.line, "unknown clip '" + place.clip + "'");
            for (int v = 0; v < found->second.voices; ++v) {
                int ch = place.channel + v;
                if (ch >= 31) return fail(place.line, "clip '" + place.clip + "' runs past channel 31");
                if (used[ch]) return fail(place.line, "channel " + std::to_string(ch + 1) + " used twice");
                used[ch] = true;
            }
        }
    }
    if (score.order.empty()) return fail(0, "the song has no patterns");
    if (score.order.size() > 256) return fail(score.order.back().line, "more than 256 order entries");
    // Replays the script in order; on holds each scene's state, and a scene not yet seen reads as
    // off through operator[].
    std::map<std::string, bool> on;
    int wordsShown = 0;
    bool ended = false;
    for (const OrderEntry& entry : score.order) {
        if (ended) return fail(entry.line, "pattern after the end: the music would outlast the show");
        auto found = patterns.find(entry.pattern);
        if (found == patterns.end()) return fail(entry.line, "unknown pattern '" + entry.pattern + "'");
        for (const ScriptEvent& ev : entry.events) {
            if (ended) return fail(ev.line, "command after the end");
            if (ev.row < 0 || ev.row >= found->second->rows)
                return fail(ev.line, "row " + std::to_string(ev.row) + " outside pattern '" +
                                         entry.pattern + "'");
            uint8_t command = 0;
            bool toggle = false, switchesOn = false;
            // Re-derives the command byte and toggle direction from the event text.
            lookupCommand(ev.text, command, toggle, switchesOn);
            std::string scene = sceneOfCommand(command);
            if (toggle) {
                // A toggle must change the scene's state, so "prism off" before any "prism on"
                // fails.
                if (on[scene] == switchesOn)
                    return fail(ev.line, "'" + ev.text + "' but " + scene + " is already " +
                                             (switchesOn ? "on" : "off"));
                on[scene] = switchesOn;
                // Toggling words either way restarts the count at the first word, so after "words
                // on" fifteen "words next" reach word 16 and a sixteenth fails.
                if (scene == "words") wordsShown = 1;
            } else if (!scene.empty()) {
                if (!on[scene]) return fail(ev.line, "'" + ev.text + "' while " + scene + " is off");
                if (command == 11 && ++wordsShown > 16)
                    return fail(ev.line, "'words next' past the sixteenth word");
            } else if (command == 0) {
                // End requires every scene to be off, and after it neither a further command nor a
                // further order entry may follow.
                for (const auto& state : on)
                    if (state.second) return fail(ev.line, "end while " + state.first + " is still on");
                ended = true;
            }
        }
    }
    if (!ended) return fail(score.order.back().line, "the script never ends (no 'end')");
    return true;
}

}  // namespace xmc
