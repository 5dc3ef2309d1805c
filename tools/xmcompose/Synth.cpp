#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace xmc {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of harmonic h (1-based) of a band-limited waveform.
double harmonicAmplitude(const InstrumentDef& inst, int h) {
    if (inst.wave == "sine") return h == 1 ? 1.0 : 0.0;
    if (inst.wave == "saw") return 1.0 / h;
    if (inst.wave == "square") return (h % 2) ? 1.0 / h : 0.0;
    if (inst.wave == "triangle") return (h % 2) ? 1.0 / (h * h) : 0.0;
    // Pulse: Fourier series of a rectangle of the given duty cycle.
    return std::fabs(std::sin(kPi * h * inst.pulseWidth)) * 2.0 / (kPi * h);
}

// Magnitude of a resonant two-pole lowpass at frequency f.
double lowpassGain(double f, double cutoff, double q) {
    double r = f / cutoff;
    return 1.0 / std::sqrt((1 - r * r) * (1 - r * r) + (r / q) * (r / q));
}

class Noise {
public:
    explicit Noise(const std::string& seedText) {
        for (char c : seedText) state = state * 31u + static_cast<unsigned char>(c);
    }
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
private:
    uint32_t state = 2166136261u;
};

// Scales to just below full scale, after an optional tanh saturation of the
// peak-normalised wave.
std::vector<int16_t> normalise(std::vector<double> wave, double drive, double levelDb) {
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    if (drive > 0) {
        for (double& v : wave) v = std::tanh(drive * v / peak);
        peak = std::tanh(drive);
    }
    std::vector<int16_t> frames(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        frames[i] = static_cast<int16_t>(std::lround(wave[i] / peak * 32000.0 * std::pow(10.0, levelDb / 20)));
    return frames;
}

// A tone of harmonics whose levels follow a moving lowpass. For a looped
// synth the whole sample is a whole number of cycles of both oscillators,
// so the loop is seamless and the detuned pair still beats.
SampleData renderTone(const InstrumentDef& inst, double levelDb) {
    bool looped = inst.kind == "synth";
    double seconds = looped ? std::max(inst.length, 0.05) : inst.length;
    size_t count = static_cast<size_t>(seconds * kSampleRate);
    double f1 = kBaseFrequency;
    double f2 = kBaseFrequency * std::pow(2.0, inst.detuneCents / 1200.0);
    if (looped) {
        double cycles = std::round(count * kBaseFrequency / kSampleRate);
        f1 = cycles * kSampleRate / count;
        if (inst.detuneCents > 0) {
            double cycles2 = std::max(cycles + 1, std::round(count * f2 / kSampleRate));
            f2 = cycles2 * kSampleRate / count;
        }
    }
    // Harmonics up to a quarter of the rate leave room for playing two
    // octaves above C4 before they fold back.
    int harmonics = static_cast<int>(kSampleRate / 4 / f1);
    double cutEnd = inst.cutoffEnd < 0 ? inst.cutoff : inst.cutoffEnd;
    std::vector<double> wave(count, 0.0);
    const size_t block = 64;  // filter settings change per block of frames
    std::vector<double> gains(harmonics + 1);
    for (size_t start = 0; start < count; start += block) {
        double t = static_cast<double>(start) / kSampleRate;
        double cutoff = looped ? inst.cutoff
                               : cutEnd + (inst.cutoff - cutEnd) * std::exp(-t / inst.cutoffTime);
        for (int h = 1; h <= harmonics; ++h)
            gains[h] = harmonicAmplitude(inst, h) * lowpassGain(h * f1, cutoff, inst.resonance);
        size_t end = std::min(count, start + block);
        for (size_t i = start; i < end; ++i) {
            double time = static_cast<double>(i) / kSampleRate;
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) {
                if (gains[h] == 0) continue;
                v += gains[h] * std::sin(2 * kPi * h * f1 * time);
                if (inst.detuneCents > 0 && h * f2 < kSampleRate / 4)
                    v += gains[h] * std::sin(2 * kPi * h * f2 * time + 0.7 * h);
            }
            if (!looped) {
                double attack = std::min(1.0, time / 0.002);
                double amp = inst.decay > 0 ? std::exp(-time / inst.decay) : 1.0;
                double tail = std::min(1.0, (seconds - time) / 0.01);
                v *= attack * amp * tail;
            }
            wave[i] = v;
        }
    }
    SampleData data;
    data.frames = normalise(wave, inst.drive, levelDb);
    if (looped) data.loopLength = static_cast<uint32_t>(count);
    return data;
}

// A drum: a sine whose pitch falls exponentially plus filtered noise, each
// with its own decay.
SampleData renderDrum(const InstrumentDef& inst, double levelDb) {
    size_t count = static_cast<size_t>(inst.length * kSampleRate);
    std::vector<double> wave(count, 0.0);
    Noise noise(inst.name);
    double phase = 0;
    double low = 0, band = 0;  // state-variable filter for the noise
    double hpPrev = 0, hpOut = 0, hpIn = 0;
    double toneDecay = inst.decay > 0 ? inst.decay : inst.length / 4;
    double f = 2 * std::sin(kPi * std::min(inst.cutoff, kSampleRate / 4) / kSampleRate);
    double damp = 1.0 / inst.resonance;
    double hpAlpha = inst.highpass > 0 ? 1.0 / (1.0 + 2 * kPi * inst.highpass / kSampleRate) : 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        if (inst.toneStart > 0) {
            double freq = inst.toneEnd + (inst.toneStart - inst.toneEnd) * std::exp(-t / inst.sweep);
            phase += 2 * kPi * freq / kSampleRate;
            v += std::sin(phase) * std::exp(-t / toneDecay);
        }
        if (inst.noise > 0) {
            double n = noise.next();
            low += f * band;
            double high = n - low - damp * band;
            band += f * high;
            double shaped = low;
            if (inst.highpass > 0) {
                hpIn = n;
                hpOut = hpAlpha * (hpOut + hpIn - hpPrev);
                hpPrev = hpIn;
                shaped = hpOut;
            }
            v += inst.noise * shaped * std::exp(-t / inst.noiseDecay);
        }
        double attack = std::min(1.0, t / 0.0005);
        double tail = std::min(1.0, (inst.length - t) / 0.005);
        wave[i] = v * attack * tail;
    }
    SampleData data;
    data.frames = normalise(wave, inst.drive, levelDb);
    return data;
}

}  // namespace

SampleData renderInstrument(const InstrumentDef& inst, double levelDb) {
    return inst.kind == "drum" ? renderDrum(inst, levelDb) : renderTone(inst, levelDb);
}

}  // namespace xmc
