/*
 * Raises the process-wide default thread stack size through a glibc pthread extension, and reports
 * false elsewhere.
 */
#include "thread_stacks.h"

#include <pthread.h>

bool enlargeDriverThreadStacks() {
#if defined(__GLIBC__)
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0) return false;
    size_t current = 0;
    bool ok = pthread_attr_getstacksize(&attr, &current) == 0;
    // A default that is already large enough is left alone and counts as success.
    if (ok && current < kDriverThreadStackBytes)
        ok = pthread_attr_setstacksize(&attr, kDriverThreadStackBytes) == 0 && pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
    return ok;
#else
    return false;
#endif
}
