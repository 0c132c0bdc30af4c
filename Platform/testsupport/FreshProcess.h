// For tests of what a process does the first time, such as a table made on
// first use: the current test runs again, alone, in a new process of this
// program.
//
//   TEST_F(ClientTest, FirstUseMakesTheTable)
//   {
//       if (!Platform::Testing::InFreshProcess()) {
//           return; // the new process ran it; its failures are this test's
//       }
//       ...
//   }
#pragma once

namespace Platform::Testing {

// True in the new process. In the test's own process, runs the new one, adds a
// failure with its output when it fails, and returns false.
bool InFreshProcess();

} // namespace Platform::Testing
