/*
 * Compiles to an empty function unless VORLA_HAVE_MALLOC_TRIM is defined.
 */
#include "memory_return.h"

#ifdef VORLA_HAVE_MALLOC_TRIM
#include <malloc.h>
#endif

void GiveBackFreeMemory() {
#ifdef VORLA_HAVE_MALLOC_TRIM
    malloc_trim(0);
#endif
}
