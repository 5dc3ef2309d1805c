/*
 * Turns the capture tool's command line into a CaptureOptions, or returns false with a single
 * error message; it also holds the usage text. parseCaptureOptions walks argv once. Each option
 * takes its value from the next argument, checks it with parseNumber or parseSize against the
 * header's limits, and stores it, so a repeated option keeps its last value. After the walk,
 * options are checked against each other: a dry run against an output folder and PNGs, odd sizes
 * against video, and --to against --from.
 */
#include "CaptureOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts only text that strtod consumes in full and that gives a finite value: "60", "1e2" and
// "29.97" pass, while "60fps", "inf" and an empty string fail. Whole-number and range checks are
// left to the caller.
bool parseNumber(const char* text, double& value)
{
    if (!text || !text[0]) {
        return false;
    }
    // strtod sets errno only on failure, so a stale value from an earlier call must be cleared
    // before an out-of-range number (ERANGE) can be told apart.
    errno = 0;
    char* end = nullptr;
    value = strtod(text, &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// "WIDTHxHEIGHT": two whole numbers of at most five digits, nothing else.
bool parseSize(const char* text, int& width, int& height)
{
    const char* cross = strchr(text, 'x');
    if (!cross) {
        return false;
    }
    // For "1920x1080" both runs of digits have length 4, the first ends exactly at the 'x', and
    // the second is followed by the string's end, so it passes. "1920x1080p", "x1080" and
    // "+1920x1080" fail.
    const size_t widthDigits = strspn(text, "0123456789");
    const size_t heightDigits = strspn(cross + 1, "0123456789");
    if (widthDigits == 0 || widthDigits > 5 || text + widthDigits != cross || heightDigits == 0 || heightDigits > 5 ||
        cross[1 + heightDigits] != '\0') {
        return false;
    }
    // A limit of five digits keeps atoi within int, since the largest value is 99999; the caller
    // applies the real bounds.
    width = atoi(text);
    height = atoi(cross + 1);
    return true;
}

} // namespace

const char* captureUsage()
{
    return "Usage: orimund-capture [--fps N] [--from SECONDS] [--to SECONDS] [--size WxH] [--quality CRF] [--png] [--no-video] OUTDIR\n"
           "       orimund-capture --dry-run [--fps N] [--from SECONDS] [--to SECONDS] [--size WxH]\n"
           "\n"
           "Runs the show offline, frame by frame on a virtual clock, and writes into OUTDIR:\n"
           "  orimund.mp4   the show as H.264 video with AAC audio (when ffmpeg is installed;\n"
           "                otherwise numbered PNG frames are written instead)\n"
           "  music.wav     the music as rendered, sample-exact with the frames\n"
           "  syncs.tsv     one line per scene command: frame, seconds, command\n"
           "Run it from a folder that holds data/, as the show is.\n"
           "\n"
           "Options:\n"
           "  --fps N          frames per second, 1 to 240 (default 60); frame k shows time k/N\n"
           "  --from SECONDS   rebuild the show at this time (its script replayed without\n"
           "                   drawing), then start writing\n"
           "  --to SECONDS     stop at this time instead of at the show's end\n"
           "  --size WxH       the frames' size in pixels, such as 1920x1080 (default\n"
           "                   640x480): the show fills the largest 4:3 area that fits,\n"
           "                   centred between black bars, drawn sharper, not stretched\n"
           "  --quality CRF    the H.264 encoder's constant quality, 0 (lossless) to 51\n"
           "                   (worst); default 18, close to the frames, fine for sharing\n"
           "  --png            also write every frame as frame-000000.png, frame-000001.png, ...\n"
           "  --no-video       do not encode a video\n"
           "  --dry-run        run the show as a capture does (same frames, music mixed),\n"
           "                   but read no pixels back and write nothing: no OUTDIR;\n"
           "                   to time the show itself\n"
           "  --help           show this text\n";
}

// Each call starts from the defaults; on false, options may hold part of the command line and
// error says why.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error)
{
    options = CaptureOptions();
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Takes the next argument as the option's value and moves i past it, so a value such as
        // "-5" is never read as an option. At the end of argv it sets the error and returns null.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            options.help = true;
        } else if (strcmp(argument, "--png") == 0) {
            options.png = true;
        } else if (strcmp(argument, "--dry-run") == 0) {
            options.dryRun = true;
        } else if (strcmp(argument, "--no-video") == 0) {
            options.video = false;
        } else if (strcmp(argument, "--fps") == 0) {
            const char* text = value("--fps");
            double fps = 0.0;
            if (!text) {
                return false;
            }
            // Whole numbers are checked after parsing: "30.0" gives 30, while "29.97" fails
            // because its floor differs.
            if (!parseNumber(text, fps) || fps != std::floor(fps) || fps < 1 || fps > 240) {
                error = std::string("--fps takes a whole number from 1 to 240, not '") + text + "'";
                return false;
            }
            options.fps = static_cast<int>(fps);
        } else if (strcmp(argument, "--size") == 0) {
            const char* text = value("--size");
            if (!text) {
                return false;
            }
            int width = 0;
            int height = 0;
            if (!parseSize(text, width, height)) {
                error = std::string("--size takes WIDTHxHEIGHT in pixels, such as 1920x1080, not '") + text + "'";
                return false;
            }
            // parseSize bounds nothing beyond five digits; the header's limits do, so 32x32 and
            // 8000x4500 are refused here.
            if (width < CAPTURE_MIN_WIDTH || height < CAPTURE_MIN_HEIGHT) {
                error = std::string("--size ") + text + " is smaller than " + std::to_string(CAPTURE_MIN_WIDTH) + "x" +
                        std::to_string(CAPTURE_MIN_HEIGHT);
                return false;
            }
            if (width > CAPTURE_MAX_WIDTH || height > CAPTURE_MAX_HEIGHT) {
                error = std::string("--size ") + text + " is larger than " + std::to_string(CAPTURE_MAX_WIDTH) + "x" +
                        std::to_string(CAPTURE_MAX_HEIGHT);
                return false;
            }
            options.width = width;
            options.height = height;
        } else if (strcmp(argument, "--quality") == 0) {
            const char* text = value("--quality");
            double quality = 0.0;
            if (!text) {
                return false;
            }
            if (!parseNumber(text, quality) || quality != std::floor(quality) || quality < 0 || quality > 51) {
                error = std::string("--quality takes a whole number from 0 to 51, not '") + text + "'";
                return false;
            }
            options.quality = static_cast<int>(quality);
        } else if (strcmp(argument, "--from") == 0 || strcmp(argument, "--to") == 0) {
            const char* text = value(argument);
            double seconds = 0.0;
            if (!text) {
                return false;
            }
            // Allows up to a day of show time. --from and --to share this check and message, and
            // the ternary below stores into whichever option was named.
            if (!parseNumber(text, seconds) || seconds < 0.0 || seconds > 86400.0) {
                error = std::string(argument) + " takes a time in seconds from 0, not '" + text + "'";
                return false;
            }
            (strcmp(argument, "--from") == 0 ? options.from : options.to) = seconds;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            // Reached for any other argument that starts with a dash; a lone "-" falls through and
            // is taken as the output folder.
            error = std::string("unknown option '") + argument + "'";
            return false;
        } else if (options.outDir.empty()) {
            options.outDir = argument;
        } else {
            error = std::string("only one output folder can be given ('") + options.outDir + "' and '" + argument + "')";
            return false;
        }
    }
    // --help overrides every later check, so an otherwise incomplete command line still shows the
    // usage.
    if (options.help) {
        return true;
    }
    if (options.dryRun) {
        if (!options.outDir.empty()) {
            error = "--dry-run writes nothing: it takes no output folder ('" + options.outDir + "')";
            return false;
        }
        if (options.png) {
            error = "--dry-run writes nothing: it takes no --png";
            return false;
        }
        // A dry run never encodes, so video is cleared here, which also lets a dry run take odd
        // sizes in the check below.
        options.video = false;
    } else if (options.outDir.empty()) {
        error = "no output folder given";
        return false;
    }
    // The encoder stores colour at half resolution, in pairs of pixels.
    if (options.video && (options.width % 2 != 0 || options.height % 2 != 0)) {
        // Example: 641x480 fails with video, but passes with --no-video or --dry-run.
        error = "--size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is odd, and the video encoder takes only even sizes (or give --no-video)";
        return false;
    }
    // A negative --to means the show's end and skips this check; --from 10 --to 10 is refused, and
    // so is --to 0 with the default --from 0.
    if (options.to >= 0.0 && options.to <= options.from) {
        error = "--to must be later than --from";
        return false;
    }
    return true;
}
