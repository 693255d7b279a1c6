#pragma once

#include <QtGlobal>

#include <atomic>
#include <utility>

namespace halvane {

// The one object of type T the application's composition root built, behind
// the type's own shared() accessor. The root installs each object before
// anything runs and uninstalls it when it is destroyed; nothing here owns it.
//
// Asking before the root installed one is a programming error and ends the
// program with a message naming the type: nothing makes one of its own.
template <typename T>
class Installed final {
public:
    static void install(T* object) { slot().store(object, std::memory_order_release); }

    // Clears the slot when it still holds `object`.
    static void uninstall(T* object)
    {
        T* expected = object;
        slot().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

    static T* get() { return slot().load(std::memory_order_acquire); }

    static T& require(const char* typeName)
    {
        T* object = get();
        if (!object)
            qFatal("%s::shared() was used before the composition root installed one", typeName);
        return *object;
    }

private:
    static std::atomic<T*>& slot()
    {
        static std::atomic<T*> object{nullptr};
        return object;
    }
};

} // namespace halvane
