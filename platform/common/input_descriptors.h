// The descriptors on which input for the program arrives, for a wait that
// sleeps until one of them is readable.
#pragma once

// Writes up to capacity descriptors to fds and returns how many; 0 means
// none is known (the caller then waits without them). Called after the video
// mode is set, when SDL has opened its input devices.
int PlatformInputDescriptors(int* fds, int capacity);
