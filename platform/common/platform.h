// The program's one door to the phone platform: the application object, the
// configuration-file class, the setup and power-management calls, the small
// string and date classes, and the device nodes. Two layers implement it:
// platform/host simulates the phone's hardware on a desktop, platform/linux
// drives a real device through the kernel's standard interfaces (chosen at
// configure time with VORLA_PLATFORM). platform/common holds what both share.
#pragma once

#include "devnode.h"
#include "input_descriptors.h"
#include "platform_paths.h"
#include "power.h"
#include "qt.h"
#include "setup.h"
#include "zapplication.h"
#include "zconfig.h"
