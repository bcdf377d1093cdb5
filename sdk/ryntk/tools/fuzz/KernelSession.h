// Kernel bodies inside files are received into a kernel session. The session is started afresh every so
// many runs, so that the bodies read do not pile up over a long fuzzing run.
#pragma once
#include "gelmorite/gk.h"

inline void FuzzKernelSession()
{
    static int runs = 0;
    if (runs++ % 256 != 0)
        return;
    double precision = 0;
    if (GK_SESSION_ask_precision(&precision) != GK_ERR_not_started)
        GK_SESSION_stop();
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
}
