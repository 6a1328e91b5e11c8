// The platform's power-management calls. The host drives a simulated device;
// the linux layer the backlight class and the console's blanking timeout.
// Both write a line to the device trace.
#pragma once

int PM_setupBklightBrightness(int level);
int PM_setupLcdSleepTime(int seconds);
