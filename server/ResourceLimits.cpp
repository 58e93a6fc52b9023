/*
 * Reads and raises the soft limit on open files, giving -1 when it cannot be read.
 */
#include "ResourceLimits.h"

#include <sys/resource.h>

long RaiseOpenFileLimit(long wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // A limit already high enough is left alone.
    if (rlim_t(wanted) > limit.rlim_cur) {
        rlimit raised = limit;
        raised.rlim_cur = rlim_t(wanted);
        if (raised.rlim_max < raised.rlim_cur)
            raised.rlim_max = raised.rlim_cur; // allowed only with the privilege to raise it
        if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
            // Without the privilege, a hard limit of 4096 and 10000 wanted end at 4096.
            raised.rlim_cur = limit.rlim_max; // fall back to the hard limit
            raised.rlim_max = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &raised);
        }
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return long(limit.rlim_cur);
}

long OpenFileLimit()
{
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? long(limit.rlim_cur) : -1;
}
