/*
 * Compares only the first argument with the help and version words, prints the matching answer and
 * ends the process; with no match it returns having printed nothing.
 */
#include "start_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "build_date.h"  // VORLA_BUILD_DATE, DD.MM.YYYY, the day of the build
#include "version.h"

namespace {
// A printf format: its two %d take kEndStatus and kFailedStartStatus, in that order, so any other
// percent sign added here must be written twice.
constexpr const char* kUsage =
    "Usage: vorla [-h | --help | -v | --version]\n"
    "A full-screen lock screen for 240x320 touch-screen phones. It takes the\n"
    "whole screen until its arrow is dragged to the right end, which ends it.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "Any other argument is handed on to the platform's application object.\n"
    "\n"
    "The theme is read from data/ in the working directory (the vorla launcher\n"
    "starts the program in its theme's directory).\n"
    "Configuration file: $VORLA_CONFIG_DIR/config, else\n"
    "$XDG_CONFIG_HOME/vorla/config, else ~/.config/vorla/config.\n"
    "\n"
    "Environment:\n"
    "  VORLA_CONFIG_DIR    directory of the configuration file\n"
    "  VORLA_THEME_CONFIG  the phone theme's file that names the wallpaper\n"
    "  VORLA_DEVICE_TRACE  file that receives one line per hardware request\n"
    "  SDL_VIDEODRIVER     SDL's video driver (e.g. dummy for no display);\n"
    "                      unset, the displays a lock screen can use are tried\n"
    "\n"
    "Exit status: %d after the lock screen was shown (an unlock included), %d\n"
    "when the start failed, 0 for --help and --version.\n"
    "See vorla(1).\n";

// Whole words only: -hv or --help=x matches neither form.
bool Is(const char* argument, const char* shortForm, const char* longForm) {
    return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

// Both answers are written out before the exit; a failed write (a closed
// standard output) fails the run.
[[noreturn]] void Answered() {
    // printf may leave text in the buffer, so fflush comes first to bring out a write error;
    // ferror also catches one from an earlier write.
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE);
}
}  // namespace

void AnswerInformationOption(int argc, char** argv) {
    // An argument count below 2 means no option was given; the pointer checks come before argv[1]
    // is read as a string.
    if (argc < 2 || !argv || !argv[1]) return;
    if (Is(argv[1], "-h", "--help")) {
        std::printf(kUsage, kEndStatus, kFailedStartStatus);
        Answered();
    }
    if (Is(argv[1], "-v", "--version")) {
        std::printf("%s %s (built %s)\n", kAppName, kAppVersion, VORLA_BUILD_DATE);
        Answered();
    }
}
