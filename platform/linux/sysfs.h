// Small reads and writes of the kernel's attribute files (sysfs, /proc) and
// the look-up of class devices, all under the system root. None of them
// blocks (a FIFO standing in for a file cannot hang the program) and none
// creates a file.
#pragma once

#include <string>
#include <vector>

namespace sysfs {

// The first word of a short attribute file ("Charging", "USB").
bool ReadWord(const std::string& path, std::string& word);
// A whole number, as an attribute file holds it ("128\n").
bool ReadNumber(const std::string& path, int& value);
// Writes text to an existing file in one piece, in place of its content
// (an attribute) or after it (append: a console); false when the file is
// missing or the write is refused (read-only, no permission, a directory).
bool WriteText(const std::string& path, const std::string& text, bool append = false);
// The open flags of WriteText, for a write made ready for a signal handler.
int WriteFlags(bool append);
bool WriteNumber(const std::string& path, int value);

// The device names of /sys/class/<className> under the root, sorted.
std::vector<std::string> ClassDevices(const char* className);

// The value of the environment variable, "" when it is not set.
std::string FromEnvironment(const char* envName);
// The directory of the device name of /sys/class/<className>, "" when there
// is none or name is not a plain device name.
std::string ClassDevicePath(const char* className, const std::string& name);

// The directory of one device of /sys/class/<className>: the one that the
// environment variable envName names (a plain device name), else the first
// whose name matches, else "" for none. Names are compared without case.
using NameTest = bool (*)(const std::string& name);
std::string FindClassDevice(const char* className, const char* envName, NameTest matches);

// Whether name contains any of the words (without case), for NameTest.
bool NameHasAny(const std::string& name, const std::vector<const char*>& words);

}  // namespace sysfs
