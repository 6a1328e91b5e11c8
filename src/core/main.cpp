#include "app.h"
#include "platform.h"
#include "quit_signals.h"
#include "start_options.h"

// Runs before the constructors of the global objects (the highest priority
// a program may take): --help and --version open nothing, switch nothing on
// and write no file. glibc hands the program's arguments to it.
__attribute__((constructor(101))) static void AnswerOptionsFirst(int argc, char** argv, char**) {
    AnswerInformationOption(argc, argv);
}

int main(int argc, char** argv) {
    quit_signals::Install();
    ZApplication platformApp(argc, argv, QApplication::GuiClient);
    app.run(argv);
}
