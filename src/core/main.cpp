/*
 * Installs signal handling before the platform object exists, then runs the app.
 */
#include "app.h"
#include "platform.h"
#include "quit_signals.h"

int main(int argc, char** argv) {
    quit_signals::Install();
    ZApplication platformApp(argc, argv, QApplication::GuiClient);
    app.run(argv);
}
