// The lock screen's own out-of-memory score: on a phone the kernel's
// out-of-memory killer ending the lock screen would unlock it.
#include <sys/stat.h>

#include "linux_devices.h"
#include "platform_paths.h"
#include "sysfs.h"

namespace linux_layer {

std::string ProtectFromOomKiller() {
    const std::string path = platform::systemPath("/proc/self/oom_score_adj");
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "";
    // Lowering the score takes CAP_SYS_RESOURCE, unless whoever started the
    // program (a systemd unit's OOMScoreAdjust=) has lowered it already.
    if (sysfs::WriteNumber(path, kOomScoreNeverKilled)) return std::to_string(kOomScoreNeverKilled);
    int score = 0;
    if (sysfs::ReadNumber(path, score)) return std::to_string(score) + ", lowering refused";
    return "lowering refused";
}

}  // namespace linux_layer
