// For tests that show one thread holds another back: yields long enough for a
// thread that is not held back to get where it is going, so a fault shows;
// a correct hold-back passes however the threads run.
#pragma once

#include <thread>

namespace Lumira::Testing {

inline void GiveOtherThreadsTheirTurn()
{
    for (int i = 0; i < 20000; ++i) {
        std::this_thread::yield();
    }
}

} // namespace Lumira::Testing
