// The host's application object: the program only constructs and destroys
// it, so it holds nothing.
#include "zapplication.h"

ZApplication::ZApplication(int& /*argc*/, char** /*argv*/, QApplication::Type /*type*/) {}
