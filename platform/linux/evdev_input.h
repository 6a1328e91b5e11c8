// Inside the linux layer: the evdev reader's own descriptors, for the
// program's waits, and its end.
#pragma once

namespace linux_layer {
// The epoll set that holds every device the reader reads and its watch on
// /dev/input: readable when one of them is. -1 before PlatformOpenInput.
int InputSetDescriptor();
// Releases and closes every device, the watch and the set, and forgets the
// event times, as at the end of the process; PlatformOpenInput then starts
// afresh (for tests).
void CloseInput();
}  // namespace linux_layer
