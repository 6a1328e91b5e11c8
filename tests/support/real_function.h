// The function that an interposed definition stands in front of: the next
// definition of `name` after the calling object in the lookup order (SDL's,
// libc's). Null when there is none.
#pragma once

#include <dlfcn.h>

template <typename Function>
Function RealFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
