// The configuration object `config`, the first of the program's global
// objects. All of them are defined in globals.cpp, so that they are
// constructed in this order and destroyed in the reverse order at exit: the
// configuration object, ezx, app, ScreenSurface, then the info panel, the
// clock and the unlock slider. Each of the others is declared with its class
// (device.h, app.h, drawing_layer.h and the widgets' headers).
#pragma once

#include "platform.h"

extern ZConfig config;
