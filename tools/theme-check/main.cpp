// vorla-theme-check: reports, one line per problem, what a theme directory
// (the contents of data/) lacks or gets wrong. Exit status 0 only when the
// theme is complete.
//   vorla-theme-check [--font FONT.ttf] DIR
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "theme_check.h"

int main(int argc, char** argv) {
    std::string font = DefaultCheckFont();
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
            dir = arg;
        } else {
            dir.clear();
            break;
        }
    }
    if (dir.empty()) {
        std::printf(
            "usage: vorla-theme-check [--font FONT.ttf] DIR\n"
            "  DIR holds the theme: wdg_clock/, wdg_info/, wdg_unlock/, settings/, sk/, "
            "wallpaper.png\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::printf("vorla-theme-check: cannot initialise SDL_ttf\n");
        return 2;
    }
    std::vector<std::string> problems = CheckTheme(dir, font);
    TTF_Quit();
    for (const std::string& line : problems)
        std::printf("%s\n", line.c_str());
    if (problems.empty()) {
        std::printf("%s: the theme is complete\n", dir.c_str());
        return 0;
    }
    std::printf("%s: %zu problem%s\n", dir.c_str(), problems.size(),
                problems.size() == 1 ? "" : "s");
    return 1;
}
