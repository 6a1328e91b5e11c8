// Every global object of the program, in one translation unit so that they
// are constructed in this order and destroyed in the reverse order at exit.
#include "globals.h"

#include "app.h"
#include "clock_widget.h"
#include "device.h"
#include "drawing_layer.h"
#include "info_panel.h"
#include "unlock_slider.h"

ZConfig config("config", true);
EzxDevice ezx;
LockScreenApp app;
DrawingLayer ScreenSurface;
InfoPanel infoPanel;
ClockWidget clockWidget;
UnlockSlider unlockSlider;
