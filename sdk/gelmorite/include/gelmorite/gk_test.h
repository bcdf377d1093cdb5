/* Test support of the stand-in kernel; no product code calls these. */
#ifndef GELMORITE_GK_TEST_H
#define GELMORITE_GK_TEST_H

#include "gelmorite/gk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The next GK_SESSION_start fails with this code (0 switches it off). */
void GK_TEST_fail_next_start(gk_code_t code);

#ifdef __cplusplus
}
#endif

#endif
