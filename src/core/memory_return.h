// Giving the heap's free pages back to the system when a screen that held
// large buffers for a while (the settings page, the soft keyboard) has
// freed them: the C library keeps freed memory for later use, and on a
// phone with little memory the lock screen should not hold on to it.
#pragma once

// Returns the free pages of the heap to the system where the C library can
// (glibc's malloc_trim); elsewhere does nothing. Takes a fraction of a
// millisecond.
void GiveBackFreeMemory();
