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
#include <fcntl.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static const int keypad_keys[] = {KEY_OK,       KEY_CAMERA,     KEY_SEND,      KEY_END,
                                  KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_UP,        KEY_DOWN,
                                  KEY_LEFT,     KEY_RIGHT,      KEY_PLAYPAUSE, KEY_PREVIOUSSONG,
                                  KEY_NEXTSONG, KEY_WWW,        KEY_MENU,      KEY_FN};
static const int power_keys[] = {KEY_POWER, KEY_BACK};

#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

static int emit(int fd, int type, int code, int value) {
    struct input_event event;
    memset(&event, 0, sizeof event);
    event.type = (unsigned short)type;
    event.code = (unsigned short)code;
    event.value = value;
    return write(fd, &event, sizeof event) == (ssize_t)sizeof event ? 0 : -1;
}

static int create_device(const char* name, const int* keys, int count, int product) {
    struct uinput_setup setup;
    int i;
    int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0) goto failed;
    for (i = 0; i < count; ++i) {
        if (ioctl(fd, UI_SET_KEYBIT, keys[i]) < 0) goto failed;
    }
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1;
    setup.id.product = (unsigned short)product;
    snprintf(setup.name, sizeof setup.name, "%s", name);
    if (ioctl(fd, UI_DEV_SETUP, &setup) < 0 || ioctl(fd, UI_DEV_CREATE) < 0) goto failed;
    return fd;
failed:
    close(fd);
    return -1;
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

static int play(int keypad, int power, const char* line) {
    char verb[16];
    int code, fd;
    if (sscanf(line, "%15s %d", verb, &code) != 2) return -1;
    fd = has(keypad_keys, COUNT(keypad_keys), code) ? keypad
         : has(power_keys, COUNT(power_keys), code) ? power
                                                    : -1;
    if (fd < 0) return -1;
    if (strcmp(verb, "press") == 0) return key(fd, code, 1);
    if (strcmp(verb, "release") == 0) return key(fd, code, 0);
    if (strcmp(verb, "tap") == 0) return key(fd, code, 1) | key(fd, code, 0);
    return -1;
}

static int make_and_play(void) {
    char line[128];
    int failed = 0;
    const int keypad = create_device("boot test keypad", keypad_keys, COUNT(keypad_keys), 2);
    const int power = create_device("boot test power key", power_keys, COUNT(power_keys), 3);
    if (keypad < 0 || power < 0) {
        perror("uinput-keys: /dev/uinput");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    while (fgets(line, sizeof line, stdin)) {
        if (play(keypad, power, line) < 0) {
            fprintf(stderr, "uinput-keys: cannot play: %s", line);
            failed = 1;
        }
        printf("done\n");
        fflush(stdout);
    }
    ioctl(keypad, UI_DEV_DESTROY);
    ioctl(power, UI_DEV_DESTROY);
    close(keypad);
    close(power);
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
