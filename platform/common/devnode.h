// Device nodes: the program opens a node, issues its requests and closes it.
// On the phone these are the C library's open, ioctl and close. Here the
// phone's nodes (/dev/fb0, /dev/keylight, /dev/vibrator, phone_nodes.h) are
// taken by the layer, which never lets them reach the wrong device:
// - host: the requests go to a simulated device and the device trace, unless
//   $VORLA_DEVICE_DIR names a directory holding the nodes to use instead
//   (fb0, keylight, vibrator);
// - linux: each request becomes the kernel's own interface for it (see
//   platform/linux/devnode.cpp).
//
// Requests: /dev/fb0 FBIOBLANK (0x4619) with 1 (screen on) or 0 (off);
// /dev/keylight 0xF0 (on) or 0xF2 (off); /dev/vibrator 0x4004BB01 with a
// pointer to 1 (pulse starts), then 0xBB02 with a pointer to 0 (pulse ends,
// its length measured on the monotonic clock). Any other node or request fails
// with -1 as the system would, and is not recorded. Only descriptors
// returned by dev::open are accepted by ioctl and close.
#pragma once

namespace dev {
int open(const char* path, int flags);
int ioctl(int fd, unsigned long request, long arg);
int ioctl(int fd, unsigned long request, int arg);  // same as the long form
int ioctl(int fd, unsigned long request, int* arg);
int close(int fd);
}  // namespace dev
