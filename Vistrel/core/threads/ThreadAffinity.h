// For state that one thread alone touches: instead of a lock, the state keeps
// a ThreadAffinity and each entry point calls Check(). The first check binds
// it to the calling thread; after that, in debug builds (every test build), a
// check from any other thread reports where it was made and aborts, so a
// stray caller shows at once rather than as a rare race. Release builds keep
// no thread and check nothing.
//
// Detach() lets the next check bind anew: for state that moves to another
// thread (its old thread ended), and for process-wide state that a test
// fixture's reset clears. A test reads such state through its owning thread.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Lumira {

class ThreadAffinity {
public:
    // Where a check was asked for: the default arguments name the caller's
    // place (the compilers' builtins; std::source_location is not on every
    // compiler the project builds with).
    struct CallSite {
        const char* file;
        unsigned line;
        const char* function;
        static constexpr CallSite Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                       const char* function = __builtin_FUNCTION())
        {
            return {file, line, function};
        }
    };

    void Check(CallSite where = CallSite::Here()) const
    {
#ifndef NDEBUG
        if (!OnOwningThread()) {
            std::fprintf(stderr, "%s:%u: %s: called off the thread that owns this state\n", where.file, where.line,
                         where.function);
            std::abort();
        }
#else
        (void)where;
#endif
    }

    void Detach()
    {
#ifndef NDEBUG
        owner_.store(std::thread::id());
#endif
    }

private:
#ifndef NDEBUG
    // Binds to the caller when no thread owns the state yet.
    bool OnOwningThread() const
    {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id expected;
        return owner_.compare_exchange_strong(expected, self) || expected == self;
    }

    mutable std::atomic<std::thread::id> owner_{};
#endif
};

} // namespace Lumira
