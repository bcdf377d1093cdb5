#pragma once
// A reader with a document of its own, converting a millimetre part, and toolkit entities held for a test.
#include <memory>

#include "reader/RYNReaderInternal.h"
#include "varnel60/Schema.h"

namespace pmi_reader_test
{
struct Reader
{
    Reader()
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
    }
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    rynadapter::RYNReaderInternal reader{nullptr, nullptr};
};

template <typename T> struct Held
{
    Held() : e(new T) {}
    ~Held() { e->unref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return e; }
    T* e;
};
} // namespace pmi_reader_test
