// The platform's power-management calls. On the host they drive a simulated
// device and write a line to the device trace.
#pragma once

int PM_setupBklightBrightness(int level);
int PM_setupLcdSleepTime(int seconds);
