// Test fixture: a fresh state root and a manual clock for one test. At its end
// the root is removed and every process-wide table is reset, so the next test
// finds the process as a new one would be.
#pragma once

#include "Platform/core/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Platform::Testing {

class TempStateRoot {
public:
    TempStateRoot();
    ~TempStateRoot();
    TempStateRoot(const TempStateRoot&) = delete;
    TempStateRoot& operator=(const TempStateRoot&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    ManualClock& Clock() { return *clock_; }

private:
    std::filesystem::path path_;
    std::shared_ptr<ManualClock> clock_;
};

// Base fixture for tests that touch any stand-in.
class PlatformTest : public ::testing::Test {
protected:
    TempStateRoot root_;
    const std::filesystem::path& Root() const { return root_.Path(); }
    ManualClock& TestClock() { return root_.Clock(); }
};

} // namespace Platform::Testing
