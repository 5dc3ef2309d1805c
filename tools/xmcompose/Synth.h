#pragma once
// Renders an instrument definition into 16-bit sample data.

#include <cstdint>
#include <vector>

#include "Score.h"

namespace xmc {

// Sample rate at which XM note C4 plays a sample with relative note 28 and
// finetune 0 (8363 Hz raised by 28 semitones); every sample is made at it.
constexpr double kSampleRate = 42147.0;
constexpr int kRelativeNote = 28;
constexpr double kBaseFrequency = 261.6256;  // C4

struct SampleData {
    std::vector<int16_t> frames;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;  // 0 = no loop
};

// Deterministic: the same definition always gives the same frames (noise
// comes from a generator seeded by the instrument's name).
SampleData renderInstrument(const InstrumentDef& inst, double levelDb = 0);

}  // namespace xmc
