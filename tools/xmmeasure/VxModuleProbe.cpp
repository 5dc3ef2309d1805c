/*
 * Measures and renders module files held in memory through two playback libraries. The two length
 * functions each fill a VxModuleLength with loaded, seconds and error, one through libopenmpt and
 * one through libxmp, so the players' durations can be compared. vxRenderModule plays the whole
 * module through libopenmpt into one interleaved float buffer.
 */
#include "tools/xmmeasure/VxModuleProbe.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

namespace {

openmpt_module* openOpenmpt(const void* data, size_t size, std::string& error) {
    int code = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data, size, nullptr, nullptr, nullptr, nullptr, &code, &message, nullptr);
    // The library's own message is preferred; it is copied into error and then freed whenever one
    // was returned.
    if (!module) error = std::string("libopenmpt: ") + (message ? message : "cannot load");
    if (message) openmpt_free_string(message);
    return module;
}

}  // namespace

VxModuleLength vxModuleLengthOpenmpt(const void* data, size_t size) {
    VxModuleLength result;
    openmpt_module* module = openOpenmpt(data, size, result.error);
    if (!module) return result;
    result.loaded = true;
    result.seconds = openmpt_module_get_duration_seconds(module);
    openmpt_module_destroy(module);
    return result;
}

VxModuleLength vxModuleLengthXmp(const void* data, size_t size) {
    VxModuleLength result;
    xmp_context context = xmp_create_context();
    if (!context) {
        result.error = "libxmp: cannot create a context";
        return result;
    }
    int code = xmp_load_module_from_memory(context, data, static_cast<long>(size));
    if (code != 0) {
        result.error = "libxmp: cannot load (error " + std::to_string(code) + ")";
    } else {
        xmp_frame_info info;
        // The total time is only known once the player has scanned the song.
        if (xmp_start_player(context, 44100, 0) == 0) {
            xmp_get_frame_info(context, &info);
            result.loaded = true;
            result.seconds = info.total_time / 1000.0;
            xmp_end_player(context);
        } else {
            result.error = "libxmp: cannot start the player";
        }
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return result;
}

bool vxRenderModule(const void* data, size_t size, int sampleRate, std::vector<float>& stereo,
                    std::string& error) {
    stereo.clear();
    openmpt_module* module = openOpenmpt(data, size, error);
    if (!module) return false;
    const size_t block = 4096;
    // Two floats per frame, left then right.
    std::vector<float> buffer(block * 2);
    for (;;) {
        size_t frames = openmpt_module_read_interleaved_float_stereo(module, sampleRate, block,
                                                                    buffer.data());
        // A read of zero frames marks the end of the song; a short last block copies only the
        // frames actually returned.
        if (frames == 0) break;
        stereo.insert(stereo.end(), buffer.begin(), buffer.begin() + frames * 2);
    }
    openmpt_module_destroy(module);
    return true;
}
