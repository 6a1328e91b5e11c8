// The program's one door to the phone platform: the application object, the
// configuration-file class, the theme's settings table, the small string and
// date classes, and the phone's hardware (devices.h). Two layers implement it:
// platform/host simulates the phone's hardware on a desktop, platform/linux
// drives a real device through the kernel's standard interfaces (chosen at
// configure time with VORLA_PLATFORM). platform/common holds what both share.
#pragma once

#include "devices.h"
#include "platform_paths.h"
#include "qt.h"
#include "setup.h"
#include "zapplication.h"
#include "zconfig.h"
