// The platform's application object. The program only constructs it before
// its own loop and destroys it afterwards; it never enters its event loop.
#pragma once

struct QApplication {
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };
};

class ZApplication {
public:
    ZApplication(int& argc, char** argv, QApplication::Type type = QApplication::GuiClient);
    ~ZApplication() = default;
    ZApplication(const ZApplication&) = delete;
    ZApplication& operator=(const ZApplication&) = delete;
};
