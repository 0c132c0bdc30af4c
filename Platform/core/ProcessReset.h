// Process-wide tables register how they empty themselves, so a test fixture
// can give every test a process as fresh as a new one. Each table registers
// when it is first made: a table that was never made has nothing to reset,
// and no registrar object can be dropped by the linker.
#pragma once

#include <functional>

namespace Platform {

// Adds `reset` to the resets ResetProcessState runs. Call it once per table.
void RegisterProcessReset(std::function<void()> reset);

// Runs every registered reset, the most recently registered first. A reset
// may make (and so register) another table; that table is reset too.
void ResetProcessState();

} // namespace Platform
