// SetThreadExecutionState: what each thread asked of the system's idle
// timers. Nothing sleeps here; each thread's continuous request is kept and
// every call is recorded for the tests to read.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

using EXECUTION_STATE = std::uint32_t;
inline constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001u;
inline constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002u;
inline constexpr EXECUTION_STATE ES_USER_PRESENT = 0x00000004u;
inline constexpr EXECUTION_STATE ES_AWAYMODE_REQUIRED = 0x00000040u;
inline constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000u;

namespace Platform::Power {

// The thread's previous continuous state (ES_CONTINUOUS included); 0 for
// flags the system refuses (ES_USER_PRESENT, unknown bits). With
// ES_CONTINUOUS the flags become the thread's lasting state; without it they
// only reset the timers once.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

struct ExecutionStateCall {
    std::thread::id thread;
    EXECUTION_STATE flags = 0;
};

// Every call, in order, and a thread's lasting state (0 when it never set one).
std::vector<ExecutionStateCall> ExecutionStateCallsForTest();
EXECUTION_STATE ThreadExecutionStateForTest(std::thread::id thread);

} // namespace Platform::Power
