// vorla_config_saver: a long series of saves of the configuration file.
//
//   VORLA_CONFIG_DIR=dir vorla_config_saver SAVES
//     for the test that kills it at random moments. Save i (from 1) writes
//     the value i to all ten keys in one batch, as the settings page saves
//     its ten values (one atomic replacement of the file per save).
//
//   VORLA_CONFIG_DIR=dir vorla_config_saver SAVES GROUP
//     for the tests that run several savers on one file at once. Save i
//     writes the value i to GROUP / Save alone, after reading the file again
//     to see that save i - 1 is still there (no other saver undid it).
//
// Exits with 1, naming the save, when a save fails or was lost.
#include <cstdio>
#include <cstdlib>

#include "config_keys.h"

namespace {
const IntKey kKeys[] = {keys::LightUpKey, keys::LCDOffSeconds, keys::FadeTime,   keys::LightTime,
                        keys::SlideSpeed, keys::FontSmall,     keys::FontNormal, keys::FontBig,
                        keys::ClockX,     keys::ClockY};

bool SaveAllKeys(ZConfig& config, int value) {
    config.beginBatch();
    for (const IntKey& key : kKeys)
        config.writeEntry(key.group, key.key, value);
    return config.commitBatch();
}

// 0 when save `value` of the group's own key landed on top of the one
// before it; 1 after printing what went wrong.
int SaveOwnKey(ZConfig& config, const char* group, int value) {
    config.reload();
    const int found = config.readNumEntry(group, "Save", 0);
    if (found != value - 1) {
        std::printf("save %d lost: the file holds %d\n", value - 1, found);
        return 1;
    }
    if (!config.writeEntry(group, "Save", value)) {
        std::printf("save %d failed\n", value);
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const long saves = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    const char* group = argc > 2 ? argv[2] : nullptr;
    ZConfig config("config", true);
    for (int i = 1; i <= saves; ++i) {
        if (group) {
            if (SaveOwnKey(config, group, i) != 0) return 1;
        } else if (!SaveAllKeys(config, i)) {
            std::printf("save %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
