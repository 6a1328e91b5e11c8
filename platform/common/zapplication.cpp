// The platform's application object: the program only constructs and
// destroys it, so it holds nothing. Its construction, before SDL starts, is
// where the layer opens the input devices it reads itself.
#include "zapplication.h"

#include "input_descriptors.h"

ZApplication::ZApplication(int& /*argc*/, char** /*argv*/, QApplication::Type /*type*/) {
    PlatformOpenInput();
}
