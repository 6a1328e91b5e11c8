// The descriptors on which input for the program arrives, for a wait that
// sleeps until one of them is readable, and the layer's own input reading.
#pragma once

// Opens the input devices that the layer reads itself, before SDL starts
// (the application object's construction calls it); nothing on the host.
void PlatformOpenInput();

// Turns the input that the layer's own devices have ready into SDL events
// at the end of SDL's queue; called before each look at the queue. Nothing
// on the host.
void PlatformPumpInput();

// Writes up to capacity descriptors to fds and returns how many; 0 means
// none is known (the caller then waits without them). Called after the video
// mode is set, when SDL has opened its input devices.
int PlatformInputDescriptors(int* fds, int capacity);
