// The program's one way to report a problem: a level and up to five pieces of
// text printed back to back. Levels 0 and 1 print nothing, level 2 prints the
// error form, level 3 (a failed start) prints the critical form, its reason
// with SDL's error text on standard error, and ends the program through
// app.endFailedStart().
#pragma once

bool ErrorReport(int level, const char* p1, const char* p2, const char* p3, const char* p4,
                 const char* p5);
bool ErrorReport(int level, const char* p1);
bool ErrorReport(int level, const char* p1, const char* p2);
