#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

#include "ryntk/RynkString.h"

// The file-level library under the toolkit: reference-counted objects with a type of their own, the
// library's error state and its standard exception. Texts given to it are RynString.

// A class's type; isA follows the parents.
struct RynType
{
    const char* name;
    const RynType* parent;
    bool isA(const RynType& other) const
    {
        for (const RynType* t = this; t; t = t->parent)
            if (t == &other)
                return true;
        return false;
    }
};

#define RYN_CLASS_TYPE(Class)                                                                                \
public:                                                                                                      \
    static const RynType classTypeID;                                                                        \
    const RynType& typeID() const override { return classTypeID; }

// Created with one reference, the creator's; allocated through the library's allocator.
class RynBase
{
public:
    static const RynType classTypeID;
    virtual const RynType& typeID() const { return classTypeID; }
    bool isA(const RynType& type) const { return typeID().isA(type); }
    void ref() { ++m_refs; }
    void unref()
    {
        if (--m_refs == 0)
            delete this;
    }
    int refCount() const { return m_refs; }
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

protected:
    RynBase() = default;
    RynBase(const RynBase&) = delete;
    RynBase& operator=(const RynBase&) = delete;
    virtual ~RynBase() = default;

private:
    int m_refs = 1;
};

// Objects that tell observers of their changes.
class RynNotifyBase : public RynBase
{
    RYN_CLASS_TYPE(RynNotifyBase)
public:
    // Counted references to the object itself (null for a null object).
    virtual void queryRef(RynBase*& out);
    virtual void queryNotifier(RynNotifyBase*& out);
    virtual void sendNotification(int what);
    int notifications() const { return m_notifications; }

protected:
    RynNotifyBase() = default;

private:
    int m_notifications = 0;
};

// The library's error state: the last error raised on this thread.
struct RynError
{
    std::string className, function, tag;
    int code = 0;

    static void raise(const char* className, const char* function, const char* tag, int code);
    static const RynError& last();
    static void clear();
};

// Raised by the library where it cannot go on (a scratch vector it cannot have, a file it cannot write).
class RynStdException : public std::runtime_error
{
public:
    RynStdException(const std::string& function, const std::string& what)
        : std::runtime_error(function + ": " + what)
    {
    }
};
