#include "device.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "config_keys.h"
#include "platform.h"
#include "quit_signals.h"

namespace {
constexpr const char* kThemeConfigFile = "/ezx_user/download/appwrite/setup/ezx_theme.cfg";
constexpr int kPathBufferSize = 256;

// The step arithmetic shared by both fades: the pause between two levels and
// the single-precision distance between them.
struct FadeStep {
    useconds_t pauseMicros;
    float increment;
};

FadeStep ComputeFadeStep(int totalMs, int normalBrightness) {
    int steps = ReadAtLeast(keys::FadeSteps, 1);
    long long pauseMs = totalMs > 0 ? totalMs / steps : 0;
    int divisor = steps < normalBrightness ? steps : normalBrightness;
    return FadeStep{static_cast<useconds_t>(pauseMs * 1000),
                    static_cast<float>(normalBrightness) / static_cast<float>(divisor)};
}

// Nearest integer, halves away from zero, taken in double precision.
int RoundLevel(float level) {
    return static_cast<int>(std::lround(static_cast<double>(level)));
}
}  // namespace

EzxDevice::EzxDevice() {
    brightness = normalBrightness = readBacklightValue();
    normalLcdSleepTime = Read(keys::LCDOffSeconds);
    screenOn = true;
    keyLightOn = true;
    // What a crash must put back is known from here on.
    devices::prepareRestore(normalBrightness, normalLcdSleepTime);
}

void EzxDevice::setBrightness(int level) {
    devices::setBacklight(level);
    brightness = level;
}

void EzxDevice::setLcdSleepTime(int seconds) {
    devices::setLcdSleepTime(seconds);
    devices::setBacklight(brightness);
}

void EzxDevice::setScreen(bool on) {
    screenOn = on;
    devices::setScreen(on);
}

void EzxDevice::setKeyLight(bool on) {
    keyLightOn = on;
    devices::setKeyLight(on);
}

void EzxDevice::vibrate(int ms) {
    devices::startVibration();
    usleep(static_cast<useconds_t>(ms > 0 ? ms : 0) * 1000);
    devices::stopVibration();
}

int EzxDevice::readBacklightValue() {
    return devices::phoneBacklight();
}

void EzxDevice::wallpaperPath(char* buffer) {
    SETUP_SET_Manager theme(QString(kThemeConfigFile), false);
    QString value;
    theme.getSettingInfo(QString("THEME_CONFIG_TABLE"), QString("WallPaper"), value, QString(""),
                         true);
    // A path that does not fit is refused rather than cut: a cut path would
    // name some other file.
    const char* text = value.latin1();
    if (std::strlen(text) >= static_cast<size_t>(kPathBufferSize)) {
        buffer[0] = '\0';
        return;
    }
    std::strcpy(buffer, text);
}

namespace {
// The levels of a fade from `from` by `increment` (negative going down),
// while they stay on this side of `limit`, in single precision.
std::vector<int> FadeLevels(float from, float increment, float limit) {
    std::vector<int> levels;
    for (float level = from; increment > 0 ? level <= limit : level >= limit; level += increment)
        levels.push_back(RoundLevel(level));
    return levels;
}

// Sets each level and pauses after it. There is a pause after every level,
// one more than there are steps, so a fade of few steps pauses longer than
// its length (with one step, twice FadeTime); the pauses together are held
// to kMaxFadeMs, during which the program reads no input. Steps that do not
// divide the phone's level in single precision stop short of the end (from
// 99 a fade-in ends at 89, a fade-out at 10, a lit backlight behind a blank
// screen): the fade then ends with the end level itself.
void StepThrough(EzxDevice& device, const std::vector<int>& levels, useconds_t pauseMicros,
                 int end) {
    if (levels.empty()) return;
    const useconds_t bound = static_cast<useconds_t>(kMaxFadeMs) * 1000 / levels.size();
    const useconds_t pause = std::min(pauseMicros, bound);
    for (int level : levels) {
        if (quit_signals::Received()) return;  // the way out sets the level
        device.setBrightness(level);
        usleep(pause);
    }
    if (device.brightness != end) device.setBrightness(end);
}
}  // namespace

void EzxDevice::fadeIn(int totalMs) {
    setKeyLight(true);
    setScreen(true);
    if (!Read(keys::EnableFade) || brightness >= normalBrightness || normalBrightness < 1) {
        setBrightness(normalBrightness);
        return;
    }
    FadeStep step = ComputeFadeStep(totalMs, normalBrightness);
    StepThrough(*this,
                FadeLevels(static_cast<float>(brightness), step.increment,
                           static_cast<float>(normalBrightness)),
                step.pauseMicros, normalBrightness);
}

void EzxDevice::fadeOut(int totalMs) {
    if (Read(keys::EnableFade) && brightness == normalBrightness && normalBrightness >= 1) {
        FadeStep step = ComputeFadeStep(totalMs, normalBrightness);
        StepThrough(*this, FadeLevels(static_cast<float>(brightness), -step.increment, 0.0f),
                    step.pauseMicros, 0);
    } else {
        setBrightness(0);
    }
    setScreen(false);
    setKeyLight(false);
}
