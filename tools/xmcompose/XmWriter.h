#pragma once
// Turns a checked score into the bytes of a FastTracker 2 extended module.

#include <cstdint>
#include <string>
#include <vector>

#include "Score.h"
#include "XmModule.h"

namespace xmc {

// The effect that carries a scene command: XM effect 0x20 ("W"), whose
// parameter is the command byte.
constexpr uint8_t kSyncEffect = 0x20;

struct ScriptLine {
    double seconds;
    int order;
    int row;
    uint8_t command;
    std::string text;
};

// Builds the module. The score must have passed checkScore. Each order entry
// gets its own pattern unless an identical one exists already.
std::vector<uint8_t> buildModule(const Score& score);

// The script as it will play: one line per command, in playing order.
std::vector<ScriptLine> listScript(const Score& score);

}  // namespace xmc
