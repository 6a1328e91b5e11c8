// theme-gen: writes Vorla's default theme from code and the DejaVu fonts.
//   theme-gen [--fonts REGULAR.ttf BOLD.ttf] OUTPUT_DIR
//   theme-gen [--fonts REGULAR.ttf BOLD.ttf] --contact-sheet SHEET.png
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "theme.h"

namespace {

void PrintUsage() {
    std::printf(
        "usage: theme-gen [--fonts REGULAR.ttf BOLD.ttf] OUTPUT_DIR\n"
        "       theme-gen [--fonts REGULAR.ttf BOLD.ttf] --contact-sheet SHEET.png\n");
}

// Creates every directory of path's parent, like mkdir -p.
bool MakeParentDirectories(const std::string& path) {
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // name. For "out/sk/head.png" it creates "out" and then "out/sk"; the part after the last
    // slash is never created.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        // A directory that is already there counts as success, which lets WriteTheme call this for
        // each image.
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Stops at the first image that fails; those written before it stay on disk.
bool WriteTheme(const std::vector<ThemeFile>& files, const std::string& outputDir) {
    for (const ThemeFile& f : files) {
        std::string path = outputDir + "/" + f.path;
        if (!MakeParentDirectories(path) || !WritePng(path, f.image, f.channels)) {
            std::printf("theme-gen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    std::printf("theme-gen: wrote %zu images to %s\n", files.size(), outputDir.c_str());
    return true;
}

bool WriteSheet(const std::vector<ThemeFile>& files, const ThemeFonts& fonts,
                const std::string& path) {
    // The directories come first, so the sheet is not drawn at all when they cannot be made. It is
    // written as Rgb, which drops the alpha channel.
    if (!MakeParentDirectories(path) ||
        !WritePng(path, Quantise(BuildContactSheet(files, fonts)), PngChannels::Rgb)) {
        std::printf("theme-gen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("theme-gen: wrote the contact sheet %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ThemeFonts fonts = DefaultThemeFonts();
    std::string outputDir, sheetPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Without two values after it, --fonts falls through to the last branch and prints the
        // usage, because a name starting with a dash is not taken as a directory. A second
        // directory ends there too.
        if (arg == "--fonts" && i + 2 < argc) {
            fonts.regular = argv[++i];
            fonts.bold = argv[++i];
        } else if (arg == "--contact-sheet" && i + 1 < argc) {
            sheetPath = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && outputDir.empty()) {
            outputDir = arg;
        } else {
            PrintUsage();
            return 2;
        }
    }
    // Both empty means nothing to do and both set means two jobs at once, so exactly one must be
    // given. Usage errors exit with 2, failures while running with 1.
    if (outputDir.empty() == sheetPath.empty()) {
        PrintUsage();
        return 2;
    }
    if (TTF_Init() != 0) {
        std::printf("theme-gen: cannot initialise SDL_ttf\n");
        return 1;
    }
    std::vector<ThemeFile> files;
    std::string error;
    // Both jobs need the complete set of images, so the theme is built in memory before anything
    // is written.
    bool ok = BuildTheme(fonts, &files, &error);
    if (!ok) std::printf("theme-gen: %s\n", error.c_str());
    if (ok)
        ok = outputDir.empty() ? WriteSheet(files, fonts, sheetPath) : WriteTheme(files, outputDir);
    // Must come after the sheet is built, since that step opens fonts of its own through SDL_ttf.
    TTF_Quit();
    return ok ? 0 : 1;
}
