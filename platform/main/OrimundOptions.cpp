/*
 * Turns orimund's command line into an OrimundOptions, checking each argument in turn and stopping
 * at the first bad one with a message in error. It also supplies the usage text printed for --help
 * or after such an error. Two local parsers check numeric values strictly: nothing may follow the
 * number, and the number must fall within a range. An option that takes a value consumes the next
 * argument, so the loop index skips past it.
 */
#include "platform/main/OrimundOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A whole number in [low, high] and nothing after it.
bool parseWholeNumber(const char* text, int low, int high, int& value)
{
    // strtol accepts a leading sign and skips a leading space, so both are refused here first. An
    // empty string is refused too, because strtol would return 0 with end already on the
    // terminator.
    if (!text[0] || text[0] == '+' || text[0] == '-' || text[0] == ' ') {
        return false;
    }
    char* end = nullptr;
    // Cleared first, so that an ERANGE seen below can only come from this call.
    errno = 0;
    const long number = strtol(text, &end, 10);
    // Example: "12ms" leaves *end on 'm' and fails. "2001" parses, but it is above the high bound
    // of 2000 that --audio-latency passes, so it fails too.
    if (errno != 0 || *end != '\0' || number < low || number > high) {
        return false;
    }
    // The range check has already held number within two int bounds, so this cast keeps its value.
    value = static_cast<int>(number);
    return true;
}

// A time in seconds in [0, high] and nothing after it.
bool parseSeconds(const char* text, double high, double& value)
{
    // Only an empty string and a leading space are refused here. A sign passes through to strtod,
    // and the range test below refuses negative values.
    if (!text[0] || text[0] == ' ') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // strtod also reads forms such as "inf" and "nan", which the isfinite test refuses. Example:
    // "1e5" is 100000, above the 86400 limit, so it fails.
    const double number = strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(number) || number < 0.0 || number > high) {
        return false;
    }
    value = number;
    return true;
}

} // namespace

bool parseOrimundOptions(int argc, const char* const* argv, OrimundOptions& options, std::string& error)
{
    // Starting from the defaults means nothing survives from an earlier call. Fields set by
    // arguments before a bad one keep their values when false is returned.
    options = OrimundOptions();
    // Recorded so that repeating the same screen option is accepted and only the opposite option
    // is an error.
    bool screenGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--watch") {
            options.watch = true;
        } else if (argument == "--fullscreen" || argument == "--window") {
            const OrimundScreen screen = argument == "--fullscreen" ? OrimundScreen::FULLSCREEN : OrimundScreen::WINDOW;
            // Example: "--window --window" passes. "--window --fullscreen" fails here, because the
            // second option differs from the screen already set.
            if (screenGiven && screen != options.screen) {
                error = "--fullscreen and --window exclude each other";
                return false;
            }
            options.screen = screen;
            screenGiven = true;
        } else if (argument == "--audio-latency") {
            // The value must be the next, separate argument. "--audio-latency=50" does not match
            // this branch and ends as an unknown option.
            if (i + 1 >= argc) {
                error = "--audio-latency needs a value in milliseconds";
                return false;
            }
            // argv[++i] consumes the value, so the loop's own ++i moves on to the argument after
            // it. The message below reads argv[i], which is this value.
            if (!parseWholeNumber(argv[++i], ORIMUND_MIN_AUDIO_LATENCY_MS, ORIMUND_MAX_AUDIO_LATENCY_MS,
                    options.audioLatencyMs)) {
                error = "--audio-latency takes a whole number of milliseconds from " +
                    std::to_string(ORIMUND_MIN_AUDIO_LATENCY_MS) + " to " +
                    std::to_string(ORIMUND_MAX_AUDIO_LATENCY_MS) + ", not '" + argv[i] + "'";
                return false;
            }
        } else if (argument == "--from") {
            if (i + 1 >= argc) {
                error = "--from needs a time in seconds";
                return false;
            }
            if (!parseSeconds(argv[++i], ORIMUND_MAX_FROM_SECONDS, options.from)) {
                error = std::string("--from takes a time in seconds from 0, not '") + argv[i] + "'";
                return false;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else {
            // The show reads no files named on its command line.
            error = "unexpected argument '" + argument + "'";
            return false;
        }
    }
    // help and version are only recorded here. The caller acts on them once the whole line has
    // parsed without error.
    return true;
}

const char* orimundUsage()
{
    // The range "1 to 2000" is written into this text, not taken from the latency constants, so it
    // has to change along with them.
    return "Usage: orimund [OPTION]...\n"
           "Plays the Orimund show: music and pictures from the data folder.\n"
           "Without --fullscreen or --window it asks whether to show itself full screen.\n"
           "\n"
           "  --fullscreen          full screen without asking (640x480, or the desktop's\n"
           "                        own size with the picture scaled to fit)\n"
           "  --window              a 640x480 window without asking\n"
           "  --audio-latency MS    audio output latency in milliseconds (1 to 2000)\n"
           "  --from SECONDS        start the show at that time: its state is rebuilt by\n"
           "                        replaying the script from the start without drawing\n"
           "  --watch               reload data/music.xm, the script, whenever it is saved\n"
           "                        again: the show plays on from where it is, rebuilt\n"
           "                        for the new script (a file that cannot be loaded is\n"
           "                        named on standard error; the old music plays on)\n"
           "  --version             print the version and exit\n"
           "  -h, --help            print this help and exit\n"
           "\n"
           "The data folder is looked for in the working folder, then beside the\n"
           "program, then in the installed data folder. Escape or closing the window\n"
           "ends the show. While it runs: Space pauses and resumes, Left and Right\n"
           "seek 5 seconds back and on, Home goes to the start, R reloads the music\n"
           "and its script by hand (with or without --watch).\n";
}
