// Read-only views of the running program's global objects, for the monkey.
// The monkey is preloaded into the real vorla binary, whose globals are not
// exported; their addresses are looked up in the binary's own symbol table
// (/proc/self/exe) and the program's headers give their layout.
#pragma once

#include "app.h"
#include "clock_widget.h"
#include "info_panel.h"
#include "sk_internal.h"
#include "unlock_slider.h"

struct ProgramState {
    const LockScreenApp* app = nullptr;
    const UnlockSlider* slider = nullptr;
    const InfoPanel* info = nullptr;
    const ClockWidget* clock = nullptr;
    const SK::State* keyboard = nullptr;
    const KeyTable* keys = nullptr;
};

// Finds the globals in the running executable; a name that is missing stays
// null and its name is added to `missing`.
ProgramState FindProgramState(std::string& missing);
// FindProgramState for a preload library named `library`: false, with a
// line on standard error, when any global is missing.
bool FindProgramStateIn(const char* library, ProgramState& state);
