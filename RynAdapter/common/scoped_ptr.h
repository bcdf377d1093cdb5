#pragma once
#include <cassert>
#include <cstddef>

#include "ryntk/RynkEntityFactory.h"

// Sole owner of memory that the toolkit handed out (text buffers, arrays); gives it back with
// RynkEntityFactory::deleteMemory. A toolkit getter fills one through out():
//     scoped_ptr<char16_t> text;
//     node->getName(text.out(), &count);
template <typename T> class scoped_ptr
{
public:
    // Lets a getter write a fresh pointer; when the proxy ends, the owner takes it over and frees
    // what it held before.
    class out_proxy
    {
    public:
        explicit out_proxy(T** owner) : ptr_(owner) {}
        ~out_proxy()
        {
            assert(ptr_ != NULL);
            T* previous = *ptr_;
            *ptr_ = tmp_;
            scoped_ptr::free(previous);
        }
        out_proxy(const out_proxy&) = delete;
        out_proxy& operator=(const out_proxy&) = delete;

        operator T**()
        {
            assert(tmp_ == NULL);
            return &tmp_;
        }

    private:
        T** ptr_;
        T* tmp_ = NULL;
    };

    explicit scoped_ptr(T* pointer = NULL) : ptr_(pointer) {}
    ~scoped_ptr() { free(ptr_); }
    scoped_ptr(const scoped_ptr&) = delete;
    scoped_ptr& operator=(const scoped_ptr&) = delete;

    void reset(T* pointer = NULL)
    {
        T* previous = ptr_;
        ptr_ = pointer;
        free(previous);
    }
    // Raw access, null allowed.
    T* get() const { return ptr_; }
    // Use of the memory: it must be there.
    T& operator*() const
    {
        assert(get() != NULL);
        return *ptr_;
    }
    T* operator->() const
    {
        assert(get() != NULL);
        return ptr_;
    }
    T& operator[](std::size_t i) const
    {
        assert(get() != NULL);
        return ptr_[i];
    }
    explicit operator bool() const { return ptr_ != NULL; }

    out_proxy out() { return out_proxy(&ptr_); }

private:
    static void free(T* pointer)
    {
        if (pointer)
            RynkEntityFactory::deleteMemory(const_cast<void*>(static_cast<const void*>(pointer)));
    }

    T* ptr_;
};
