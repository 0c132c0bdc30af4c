#include "Platform/testsupport/TempStateRoot.h"

#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Platform::Testing {

TempStateRoot::TempStateRoot() : clock_(std::make_shared<ManualClock>())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "norvik-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary state root");
    }
    path_ = pattern;
    SetStateRootOverride(path_);
    SetEnvironmentVariableForTest("NORVIK_PLATFORM_ROOT", path_.string());
    SetClock(clock_);
}

TempStateRoot::~TempStateRoot()
{
    // Every table goes back to how a new process finds it, the clock, the
    // root and the environment among them.
    ResetProcessState();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace Platform::Testing
