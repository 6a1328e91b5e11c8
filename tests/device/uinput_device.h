/* What the boot test's uinput helpers share: writing an event, making a
 * device whose capabilities a callback has set, and playing the lines of
 * standard input, printing "ready" first and "done" after each line. */
#ifndef VORLA_UINPUT_DEVICE_H
#define VORLA_UINPUT_DEVICE_H

#include <fcntl.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int emit(int fd, int type, int code, int value) {
    struct input_event event;
    memset(&event, 0, sizeof event);
    event.type = (unsigned short)type;
    event.code = (unsigned short)code;
    event.value = value;
    return write(fd, &event, sizeof event) == (ssize_t)sizeof event ? 0 : -1;
}

/* A new uinput device named name, its capabilities set by declare (which
 * returns -1 when one is refused), or -1. */
static int create_uinput_device(const char* name, int product, int (*declare)(int fd)) {
    struct uinput_setup setup;
    int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1;
    setup.id.product = (unsigned short)product;
    snprintf(setup.name, sizeof setup.name, "%s", name);
    if (declare(fd) < 0 || ioctl(fd, UI_DEV_SETUP, &setup) < 0 || ioctl(fd, UI_DEV_CREATE) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static void destroy_uinput_device(int fd) {
    ioctl(fd, UI_DEV_DESTROY);
    close(fd);
}

/* Plays each line of standard input with play; 1 when one could not be
 * played, else 0. */
static int play_lines(const char* program, int (*play)(const char* line)) {
    char line[128];
    int failed = 0;
    printf("ready\n");
    fflush(stdout);
    while (fgets(line, sizeof line, stdin)) {
        if (play(line) < 0) {
            fprintf(stderr, "%s: cannot play: %s", program, line);
            failed = 1;
        }
        printf("done\n");
        fflush(stdout);
    }
    return failed;
}

#endif
