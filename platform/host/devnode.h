// Device nodes: the program opens a node, issues its requests and closes it.
// On the phone these are the C library's open, ioctl and close. On the host
// the phone's nodes (/dev/fb0, /dev/keylight, /dev/vibrator) never reach the
// desktop's real devices: the requests go to a simulated device and the
// device trace, unless $VORLA_DEVICE_DIR names a directory holding the nodes
// to use instead (fb0, keylight, vibrator).
#pragma once

namespace dev {
int open(const char* path, int flags);
int ioctl(int fd, unsigned long request, long arg);
int ioctl(int fd, unsigned long request, int* arg);
int close(int fd);
}  // namespace dev
