#include "app.h"
#include "platform.h"

int main(int argc, char** argv) {
    ZApplication platformApp(argc, argv, QApplication::GuiClient);
    return app.run(argv);
}
