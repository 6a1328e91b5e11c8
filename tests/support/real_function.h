// The function that an interposed definition stands in front of: the next
// definition of `name` after the calling object in the lookup order (SDL's,
// libc's). Null when there is none.
#pragma once

#include <dlfcn.h>
#include <time.h>  // __TIMESIZE

template <typename Function>
Function RealFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's name of a function that takes or gives a time_t (time,
// clock_gettime, ppoll): with 64-bit times on a 32-bit system
// (_TIME_BITS=64) the headers turn each call of `name` into one of
// __<name>64, which an interposed definition of `name` then is too. Newer C
// libraries (glibc 2.41) define __USE_TIME_BITS64 on 64-bit systems as well,
// where no call is renamed: the size of the system's own time_t tells.
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
#define TIME_FUNCTION_NAME(name) "__" #name "64"
#else
#define TIME_FUNCTION_NAME(name) #name
#endif
