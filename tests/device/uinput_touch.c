/* A touch screen made through uinput, as a phone's panel reports: direct
 * input (INPUT_PROP_DIRECT), multitouch protocol B (slots and tracking ids)
 * with the single-touch ABS_X/ABS_Y/BTN_TOUCH beside it, on a range of its
 * own (0..1023 on both axes, not the screen's pixels). It plays a gesture
 * read line by line from standard input, in screen pixels of a WxH screen:
 *
 *   down X Y    the finger lands at (X, Y): position and touch in one report
 *   move X Y    the finger moves to (X, Y)
 *   up          the finger leaves
 *   sleep MS    a pause of MS milliseconds
 *
 *   uinput-touch [WIDTH HEIGHT]      (default 240 320)
 *
 * It prints "ready" once the device exists and "done" after each line, and
 * removes the device at the end of its input. Built static for the boot test's
 * guest, which has no compiler. */
#include <stdlib.h>
#include <time.h>

#include "uinput_device.h"

#define RANGE_MAX 1023

static int screen_w = 240;
static int screen_h = 320;
static int next_tracking_id = 1;

static int set_abs(int fd, int code) {
    struct uinput_abs_setup abs;
    memset(&abs, 0, sizeof abs);
    abs.code = (unsigned short)code;
    abs.absinfo.minimum = 0;
    abs.absinfo.maximum = code == ABS_MT_SLOT ? 0 : code == ABS_MT_TRACKING_ID ? 65535 : RANGE_MAX;
    return ioctl(fd, UI_SET_ABSBIT, code) < 0 || ioctl(fd, UI_ABS_SETUP, &abs) < 0 ? -1 : 0;
}

static int declare_touch_screen(int fd) {
    static const int axes[] = {
        ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y};
    size_t i;
    if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0 || ioctl(fd, UI_SET_KEYBIT, BTN_TOUCH) < 0 ||
        ioctl(fd, UI_SET_EVBIT, EV_ABS) < 0 || ioctl(fd, UI_SET_PROPBIT, INPUT_PROP_DIRECT) < 0) {
        return -1;
    }
    for (i = 0; i < sizeof axes / sizeof axes[0]; ++i) {
        if (set_abs(fd, axes[i]) < 0) return -1;
    }
    return 0;
}

/* A screen pixel on the panel's own range. */
static int scaled(int pixel, int size) {
    if (pixel < 0) pixel = 0;
    if (pixel > size - 1) pixel = size - 1;
    return (pixel * RANGE_MAX + (size - 1) / 2) / (size - 1);
}

static int report_position(int fd, int x, int y) {
    const int px = scaled(x, screen_w);
    const int py = scaled(y, screen_h);
    return emit(fd, EV_ABS, ABS_MT_POSITION_X, px) | emit(fd, EV_ABS, ABS_MT_POSITION_Y, py) |
           emit(fd, EV_ABS, ABS_X, px) | emit(fd, EV_ABS, ABS_Y, py);
}

static int touch_fd = -1;

static int play(const char* line) {
    const int fd = touch_fd;
    int x, y, ms;
    if (sscanf(line, "down %d %d", &x, &y) == 2) {
        return emit(fd, EV_ABS, ABS_MT_SLOT, 0) |
               emit(fd, EV_ABS, ABS_MT_TRACKING_ID, next_tracking_id++) |
               report_position(fd, x, y) | emit(fd, EV_KEY, BTN_TOUCH, 1) |
               emit(fd, EV_SYN, SYN_REPORT, 0);
    }
    if (sscanf(line, "move %d %d", &x, &y) == 2) {
        return report_position(fd, x, y) | emit(fd, EV_SYN, SYN_REPORT, 0);
    }
    if (strncmp(line, "up", 2) == 0) {
        return emit(fd, EV_ABS, ABS_MT_TRACKING_ID, -1) | emit(fd, EV_KEY, BTN_TOUCH, 0) |
               emit(fd, EV_SYN, SYN_REPORT, 0);
    }
    if (sscanf(line, "sleep %d", &ms) == 1 && ms >= 0) {
        struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
        return nanosleep(&pause, NULL);
    }
    return -1;
}

int main(int argc, char** argv) {
    int failed;
    if (argc == 3) {
        screen_w = atoi(argv[1]);
        screen_h = atoi(argv[2]);
    }
    if (argc != 1 && (argc != 3 || screen_w < 2 || screen_h < 2)) {
        fprintf(stderr, "usage: uinput-touch [WIDTH HEIGHT]\n");
        return 2;
    }
    touch_fd = create_uinput_device("boot test touch screen", 1, declare_touch_screen);
    if (touch_fd < 0) {
        perror("uinput-touch: /dev/uinput");
        return 1;
    }
    failed = play_lines("uinput-touch", play);
    destroy_uinput_device(touch_fd);
    return failed;
}
