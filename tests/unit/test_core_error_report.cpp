/*
 * Compares the whole output of ErrorReport with literal text, level by level. Calls that return
 * run in-process under CapturedStdout. Level 3 ends the process, so it runs in a death test's
 * child, whose standard output goes to a file that the parent reads afterwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "error_report.h"
#include "test_files.h"

namespace {

using test_files::CapturedStdout;
using test_files::ReadFile;
using test_files::WorkPath;

TEST(CoreErrorReportTest, LowLevelsPrintNothing) {
    // 4 and -1 lie on either side of the levels that print, so an out-of-range level must stay
    // silent too.
    for (int level : {0, 1, 4, -1}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(CapturedStdout([level] {
                      ErrorReport(level, "Could not load image: ", "data/missing.png");
                      ErrorReport(level, "a", "b", "c", "d", "e");
                  }),
                  "");
    }
}

TEST(CoreErrorReportTest, LevelTwoPrintsTheErrorForm) {
    EXPECT_EQ(CapturedStdout([] {
                  ErrorReport(2, "Could not slide screen because of different sdl surface sizes.");
              }),
              "\n ERROR: \n >> Could not slide screen because of different sdl surface sizes."
              "\n\n");
}

TEST(CoreErrorReportTest, PiecesArePrintedBackToBackInEveryForm) {
    // Each call below joins to 12345, for example "1" + "234" + "" + "5" + "", so a separator or a
    // stop at an empty piece would show.
    const char* expected = "\n ERROR: \n >> 12345\n\n";
    EXPECT_EQ(CapturedStdout([] { ErrorReport(2, "1", "2", "3", "4", "5"); }), expected);
    EXPECT_EQ(CapturedStdout([] { ErrorReport(2, "1", "234", "", "5", ""); }), expected);
    EXPECT_EQ(CapturedStdout([] { ErrorReport(2, "12", "345"); }), expected);
    EXPECT_EQ(CapturedStdout([] { ErrorReport(2, "", "12345"); }), expected);
}

TEST(CoreErrorReportTest, NullPiecePrintsAsEmpty) {
    EXPECT_EQ(CapturedStdout([] { ErrorReport(2, "Could not load image: ", nullptr); }),
              "\n ERROR: \n >> Could not load image: \n\n");
}

// Level 3 is a start that failed: the status is not the unlock's, and the
// reason reaches standard error with SDL's error text, or without one when
// SDL has none.
TEST(CoreErrorReportDeathTest, LevelThreePrintsTheCriticalFormAndExitsWithTwo) {
    struct Case {
        const char* sdlError;
        // A regular expression searched for in the child's standard error, hence the escaped
        // parentheses.
        const char* errorLine;
    } cases[] = {
        {"No available video device",
         "vorla: not started: Failed initializing TTF. \\(SDL: No available video device\\)\n"},
        {"", "vorla: not started: Failed initializing TTF.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdlError);
        std::string out = WorkPath("critical.out");
        // Both cases share this path; a stale file could otherwise pass for the second child's
        // output.
        std::remove(out.c_str());
        // Only the child's stdout is redirected. Were ErrorReport to return, "returned" would land
        // in the file.
        EXPECT_EXIT(
            {
                if (!freopen(out.c_str(), "w", stdout)) abort();
                SDL_SetError("%s", c.sdlError);
                ErrorReport(3, "Failed initializing TTF.");
                printf("returned\n");
            },
            testing::ExitedWithCode(2), c.errorLine);
        EXPECT_EQ(ReadFile(out),
                  "\n CRITICAL ERROR: \n >> Failed initializing TTF.\n >> EXITING\n\n");
    }
}

}  // namespace
