/*
 * The reporters turn a null path into an empty one, choose the wording and hand over to SayOnce,
 * whose set of paths silences repeats.
 */
#include "missing_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>

namespace {
// The files already named this run.
std::set<std::string>& NamedFiles() {
    static std::set<std::string> named;
    return named;
}

bool Exists(const char* path) {
    // Every stat failure counts as absent, even a directory that may not be searched.
    struct stat status;
    return stat(path, &status) == 0;
}

void SayOnce(const char* what, const char* path, const char* how) {
    // The path alone is the key: one reported as an image stays silent as a font.
    if (!NamedFiles().insert(path).second) return;
    std::fprintf(stderr, "vorla: %s %s %s\n", what, path, how);
}

const char* Named(const char* path) {
    return path ? path : "";
}
}  // namespace

void SayThemeImageMissing(const char* path) {
    path = Named(path);
    SayOnce("theme image", path, Exists(path) ? "cannot be loaded" : "not found");
}

void SayFontMissing(const char* path) {
    path = Named(path);
    SayOnce("font", path, Exists(path) ? "cannot be loaded: no text" : "not found: no text");
}

void SayWallpaperMissing(const char* path) {
    path = Named(path);
    SayOnce("wallpaper", *path ? path : "(none named)", "cannot be loaded: black");
}
