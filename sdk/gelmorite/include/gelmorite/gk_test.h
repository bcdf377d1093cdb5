/* Test support of the stand-in kernel; no product code calls these. */
#ifndef GELMORITE_GK_TEST_H
#define GELMORITE_GK_TEST_H

#include "gelmorite/gk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The next GK_SESSION_start fails with this code (0 switches it off). */
void GK_TEST_fail_next_start(gk_code_t code);
/* A solid box between the corners: 8 vertices, 12 line edges, 6 faces. */
gk_code_t GK_TEST_make_box(const double lower[3], const double upper[3], gk_tag_t* body);

#ifdef __cplusplus
}
#endif

#endif
