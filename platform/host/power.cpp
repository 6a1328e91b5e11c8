// Power management on the host: the simulated backlight and LCD sleep time.
#include "power.h"

#include "device_record.h"

int PM_setupBklightBrightness(int level) {
    host::recordBacklight(level);
    return 0;
}

int PM_setupLcdSleepTime(int seconds) {
    host::recordLcdSleep(seconds);
    return 0;
}
