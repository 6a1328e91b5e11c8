// The program's one door to the phone platform: the application object, the
// configuration-file class, the setup and power-management calls, the small
// string and date classes, and the device nodes. This host build implements
// them on a desktop Linux; a phone build swaps this folder for the real
// libraries and keeps the program's sources unchanged.
#pragma once

#include "devnode.h"
#include "host_paths.h"
#include "power.h"
#include "qt.h"
#include "setup.h"
#include "zapplication.h"
#include "zconfig.h"
