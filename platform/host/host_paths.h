// Paths and constants whose values differ between the phone and the host.
#pragma once

namespace platform {
// Default of FONT / Path: the phone's "/usr/language/fonts/AMCSL.TTF"; on the
// host a free TrueType font from the distribution.
extern const char* const kDefaultFontPath;
// The kernel's USB status file; $VORLA_USB_STATUS names another file.
const char* usbStatusPath();
}  // namespace platform
