// The program's global objects, constructed before main in this order (all in
// globals.cpp, so the order holds) and destroyed in reverse order at exit:
// the configuration object, ezx, app, ScreenSurface, then the info panel, the
// clock and the unlock slider.
#pragma once

#include "platform.h"

extern ZConfig config;
