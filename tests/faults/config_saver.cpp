// vorla_config_saver: a long series of saves of the configuration file, for
// the test that kills it at random moments. Save i (from 1) writes the value
// i to all ten keys in one batch, as the settings page saves its ten values
// (one atomic replacement of the file per save).
//
//   VORLA_CONFIG_DIR=dir vorla_config_saver SAVES
#include <cstdio>
#include <cstdlib>

#include "config_keys.h"

namespace {
const IntKey kKeys[] = {keys::LightUpKey, keys::LCDOffSeconds, keys::FadeTime,   keys::LightTime,
                        keys::SlideSpeed, keys::FontSmall,     keys::FontNormal, keys::FontBig,
                        keys::ClockX,     keys::ClockY};
}  // namespace

int main(int argc, char** argv) {
    const long saves = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    ZConfig config("config", true);
    for (long i = 1; i <= saves; ++i) {
        config.beginBatch();
        for (const IntKey& key : kKeys)
            config.writeEntry(key.group, key.key, static_cast<int>(i));
        if (!config.commitBatch()) {
            std::printf("save %ld failed\n", i);
            return 1;
        }
    }
    return 0;
}
