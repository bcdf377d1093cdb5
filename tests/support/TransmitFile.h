#pragma once
// The bodies of a transmit file written beside a document, received into this process's kernel session.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"

namespace transmit_file
{
inline std::vector<gk_tag_t> Receive(const std::string& path)
{
    double precision = 0;
    gk_session_start_o_t o{};
    o.version = 1;
    if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        GK_SESSION_start(&o);
    gk_frustrum_t f{};
    f.open_read = openReadFrustrumFile;
    f.read = readFromFrustrumFile;
    f.close = closeFrustrumFile;
    GK_SESSION_register_frustrum(&f);
    int n = 0;
    gk_tag_t* tags = nullptr;
    EXPECT_EQ(GK_PART_receive(path.c_str(), nullptr, &n, &tags), GK_OK);
    std::vector<gk_tag_t> out(tags, tags + n);
    GK_MEMORY_free(tags);
    return out;
}
} // namespace transmit_file
