// The phone's hardware and settings: backlight level and fades, LCD sleep
// time, frame-buffer blanking, key light, vibrator, the theme's wallpaper
// path and the USB status. One global instance, `ezx`.
#pragma once

// The program's one haptic cue: the pulse of the vibrator on a press (and on
// the way out), in milliseconds.
constexpr int kVibrationMs = 50;

// A fade blocks the program while it runs: all its pauses together are held
// to this, so that no SCREEN / FadeTime or FadeSteps keeps the phone deaf to
// input for longer.
constexpr int kMaxFadeMs = 2000;

class EzxDevice {
public:
    EzxDevice();

    int brightness = 0;
    int normalBrightness = 0;
    int normalLcdSleepTime = 0;
    bool screenOn = true;
    bool keyLightOn = true;

    void setBrightness(int level);
    void setLcdSleepTime(int seconds);
    void setScreen(bool on);
    void setKeyLight(bool on);
    void vibrate(int ms);
    int readBacklightValue();
    // Fills buffer (256 bytes) with the theme's wallpaper path, "" if none.
    void wallpaperPath(char* buffer);
    void fadeIn(int totalMs);
    void fadeOut(int totalMs);
    // mode: 20 bytes, ip: 16 bytes.
    void usb_status(char* mode, char* ip, int& cable, int& charging);
};

extern EzxDevice ezx;
