#pragma once

// The toolkit's support entry that starts and stops the kernel for it.
class GelmorSupt
{
public:
    static void init(bool shared);
    static void fini(bool shared); // never throws
    static int initCount();        // test support
};
