#include "error_report.h"

#include <SDL.h>

#include <cstdio>

#include "app.h"

// A missing piece prints as nothing rather than as whatever a null pointer
// would give to printf.
static const char* Piece(const char* text) {
    return text ? text : "";
}

// Only a failed start is critical: its reason goes to standard error as
// well, where a start script or the journal keeps it, with SDL's own account
// of what failed (SDL_ttf's errors are SDL's too).
static void ReportFailedStart(const char* p1, const char* p2, const char* p3, const char* p4,
                              const char* p5) {
    const char* sdl = Piece(SDL_GetError());
    fprintf(stderr, "vorla: not started: %s%s%s%s%s%s%s%s\n", p1, p2, p3, p4, p5,
            *sdl ? " (SDL: " : "", sdl, *sdl ? ")" : "");
}

bool ErrorReport(int level, const char* p1, const char* p2, const char* p3, const char* p4,
                 const char* p5) {
    if (level == 2) {
        printf("\n ERROR: \n >> %s%s%s%s%s\n\n", Piece(p1), Piece(p2), Piece(p3), Piece(p4),
               Piece(p5));
    } else if (level == 3) {
        printf("\n CRITICAL ERROR: \n >> %s%s%s%s%s\n >> EXITING\n\n", Piece(p1), Piece(p2),
               Piece(p3), Piece(p4), Piece(p5));
        ReportFailedStart(Piece(p1), Piece(p2), Piece(p3), Piece(p4), Piece(p5));
        app.endFailedStart();
    }
    return true;
}

bool ErrorReport(int level, const char* p1) {
    return ErrorReport(level, p1, "", "", "", "");
}

bool ErrorReport(int level, const char* p1, const char* p2) {
    return ErrorReport(level, p1, p2, "", "", "");
}
