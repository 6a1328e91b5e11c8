// The lines the linux layer writes on standard error at start, one per
// device, saying what it found or "none":
//   vorla: backlight: intel_backlight 0-937 (firmware)
//   vorla: key light: none
// Every reader of a device prints its line through here, so that all have
// the same form.
#pragma once

#include <string>

namespace linux_layer {
// "vorla: <kind>: <found>", or "vorla: <kind>: none" when found is empty.
void PrintDeviceLine(const char* kind, const std::string& found);
}  // namespace linux_layer
