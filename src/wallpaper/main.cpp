// vorla-wallpaper: the lock screen's wallpaper decoder (see helper_runtime.h).
#include <unistd.h>

#include "helper_runtime.h"
#include "image_decoder.h"

int main() {
    // Nothing to flush or release at exit: the process ends at once.
    _exit(wallpaper_helper::Run(DecodeImage));
}
