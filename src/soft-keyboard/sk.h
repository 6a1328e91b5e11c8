// The soft keyboard: Vorla's own on-screen keyboard for typing numbers.
// Public face; the keyboard's internals are declared in sk_internal.h.
#pragma once

namespace SK {
// Which layout is shown and searched: 'C' characters, 'N' numbers.
extern char layoutLetter;

// Finds the screen surface and loads the theme; false when either fails.
bool Init();
// Frees the theme; the keyboard is uninitialised afterwards.
void Release();
// The title shown in the head (cut to 55 characters).
void SetTitle(const char* title);
// Modal edit of buffer's text; buffer must hold 56 bytes. Returns after Enter
// or a touch outside the keyboard with the text as it then stands; returns at
// once, the buffer unchanged, when the keyboard is not initialised. False
// when the edit was dropped, the buffer unchanged, because no one touched
// the keyboard for the settings page's light time.
bool EditText(char* buffer);
}  // namespace SK
