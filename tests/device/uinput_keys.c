/* A phone's keys made through uinput: a keypad ("boot test keypad": OK,
 * camera, call, hang-up, volume, music, browser and cursor keys and the Fn
 * modifier, no axes) and the keys beside the power key ("boot test power
 * key": KEY_POWER with a back key, as a phone's power button device may
 * carry). It plays keys read line by line from standard input, by their
 * kernel codes, each on the first of the two devices that has it:
 *
 *   tap CODE       a press and a release, each in a report of its own
 *   press CODE     a press
 *   release CODE   a release
 *
 * It prints "ready" once both devices exist and "done" after each line, and
 * removes them at the end of its input.
 *
 *   uinput-keys              make the devices and play
 *   uinput-keys watch NAME   print "key CODE VALUE" for each key event of the
 *                            input device named NAME, as another reader of
 *                            it (the system's power-key handling) sees them
 *
 * Built static for the boot test's guest, which has no compiler. */
#include "uinput_device.h"

static const int keypad_keys[] = {KEY_OK,       KEY_CAMERA,     KEY_SEND,      KEY_END,
                                  KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_UP,        KEY_DOWN,
                                  KEY_LEFT,     KEY_RIGHT,      KEY_PLAYPAUSE, KEY_PREVIOUSSONG,
                                  KEY_NEXTSONG, KEY_WWW,        KEY_MENU,      KEY_FN};
static const int power_keys[] = {KEY_POWER, KEY_BACK};

#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

static int keypad_fd = -1;
static int power_fd = -1;

static int declare_keys(int fd, const int* keys, int count) {
    int i;
    if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0) return -1;
    for (i = 0; i < count; ++i) {
        if (ioctl(fd, UI_SET_KEYBIT, keys[i]) < 0) return -1;
    }
    return 0;
}

static int declare_keypad(int fd) {
    return declare_keys(fd, keypad_keys, COUNT(keypad_keys));
}

static int declare_power_keys(int fd) {
    return declare_keys(fd, power_keys, COUNT(power_keys));
}

static int has(const int* keys, int count, int code) {
    int i;
    for (i = 0; i < count; ++i) {
        if (keys[i] == code) return 1;
    }
    return 0;
}

static int key(int fd, int code, int value) {
    return emit(fd, EV_KEY, code, value) | emit(fd, EV_SYN, SYN_REPORT, 0);
}

static int play(const char* line) {
    char verb[16];
    int code, fd;
    if (sscanf(line, "%15s %d", verb, &code) != 2) return -1;
    fd = has(keypad_keys, COUNT(keypad_keys), code) ? keypad_fd
         : has(power_keys, COUNT(power_keys), code) ? power_fd
                                                    : -1;
    if (fd < 0) return -1;
    if (strcmp(verb, "press") == 0) return key(fd, code, 1);
    if (strcmp(verb, "release") == 0) return key(fd, code, 0);
    if (strcmp(verb, "tap") == 0) return key(fd, code, 1) | key(fd, code, 0);
    return -1;
}

static int make_and_play(void) {
    int failed;
    keypad_fd = create_uinput_device("boot test keypad", 2, declare_keypad);
    power_fd = create_uinput_device("boot test power key", 3, declare_power_keys);
    if (keypad_fd < 0 || power_fd < 0) {
        perror("uinput-keys: /dev/uinput");
        return 1;
    }
    failed = play_lines("uinput-keys", play);
    destroy_uinput_device(keypad_fd);
    destroy_uinput_device(power_fd);
    return failed;
}

/* The event device named name, opened for reading, or -1. */
static int open_named(const char* name) {
    char path[32], found[256];
    int i;
    for (i = 0; i < 64; ++i) {
        int fd;
        snprintf(path, sizeof path, "/dev/input/event%d", i);
        fd = open(path, O_RDONLY);
        if (fd < 0) continue;
        memset(found, 0, sizeof found);
        if (ioctl(fd, EVIOCGNAME(sizeof found - 1), found) >= 0 && strcmp(found, name) == 0) {
            return fd;
        }
        close(fd);
    }
    return -1;
}

static int watch(const char* name) {
    struct input_event event;
    const int fd = open_named(name);
    if (fd < 0) {
        fprintf(stderr, "uinput-keys: no input device named %s\n", name);
        return 1;
    }
    printf("watching\n");
    fflush(stdout);
    while (read(fd, &event, sizeof event) == (ssize_t)sizeof event) {
        if (event.type == EV_KEY) {
            printf("key %d %d\n", event.code, event.value);
            fflush(stdout);
        }
    }
    close(fd);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 1) return make_and_play();
    if (argc == 3 && strcmp(argv[1], "watch") == 0) return watch(argv[2]);
    fprintf(stderr, "usage: uinput-keys [watch NAME]\n");
    return 2;
}
