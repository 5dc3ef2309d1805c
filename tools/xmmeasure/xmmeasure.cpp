// xmmeasure: how long a module plays in both replayers and how loud it is.
//   xmmeasure <music.xm> [out.wav]
// Prints the lengths, the peak and the RMS level of a 44.1 kHz render, and
// writes the render as a 16-bit WAV file when asked (for listening or plots).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/xmmeasure/VxModuleProbe.h"

namespace {

// Writes low byte first, the little-endian order WAV headers and samples use.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) { put16(out, v & 0xFFFF); put16(out, v >> 16); }

// Writes everything under path + ".tmp" and renames it onto path only when the stream reports no
// error.
bool writeWav(const std::string& path, const std::vector<float>& stereo, int rate) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        if (!out) return false;
        // Two bytes per sample across both channels: one second at 44,100 Hz is 88,200 floats and
        // 176,400 bytes.
        uint32_t bytes = static_cast<uint32_t>(stereo.size() * 2);
        out.write("RIFF", 4); put32(out, 36 + bytes); out.write("WAVEfmt ", 8);
        // PCM format 1, two channels, byte rate rate × 4 and block align 4 because each frame
        // holds two 16-bit samples.
        put32(out, 16); put16(out, 1); put16(out, 2); put32(out, rate);
        put32(out, rate * 4); put16(out, 4); put16(out, 16);
        out.write("data", 4); put32(out, bytes);
        for (float v : stereo) {
            // Clamps to [-1, 1] before scaling, so 1.0 becomes 32767 and -1.0 becomes -32767, and
            // overs cannot wrap.
            long s = std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767.0f);
            put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
        }
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: xmmeasure <music.xm> [out.wav]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof along with fail, so only a failure without eof counts as
    // unreadable.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "xmmeasure: cannot read %s\n", argv[1]);
        return 1;
    }
    VxModuleLength a = vxModuleLengthOpenmpt(data.data(), data.size());
    VxModuleLength b = vxModuleLengthXmp(data.data(), data.size());
    std::printf("libopenmpt: %s %.3f s\n", a.loaded ? "loaded" : a.error.c_str(), a.seconds);
    std::printf("libxmp:     %s %.3f s\n", b.loaded ? "loaded" : b.error.c_str(), b.seconds);
    std::vector<float> stereo;
    std::string error;
    const int rate = 44100;
    if (!vxRenderModule(data.data(), data.size(), rate, stereo, error)) {
        std::fprintf(stderr, "xmmeasure: %s\n", error.c_str());
        return 1;
    }
    double peak = 0, sum = 0;
    for (float v : stereo) {
        peak = std::fmax(peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
    }
    // One RMS over both channels together.
    double rms = stereo.empty() ? 0 : std::sqrt(sum / stereo.size());
    // The 1e-12 floor keeps silence at about -240 dBFS instead of minus infinity.
    std::printf("render:     %.3f s, peak %.2f dBFS, RMS %.2f dBFS\n",
                stereo.size() / 2.0 / rate, 20 * std::log10(peak + 1e-12),
                20 * std::log10(rms + 1e-12));
    if (argc == 3 && !writeWav(argv[2], stereo, rate)) {
        std::fprintf(stderr, "xmmeasure: cannot write %s\n", argv[2]);
        return 1;
    }
    // Exits 1 when either replayer failed to load, even though the render succeeded.
    return (a.loaded && b.loaded) ? 0 : 1;
}
