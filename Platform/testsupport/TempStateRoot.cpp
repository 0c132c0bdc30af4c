#include "Platform/testsupport/TempStateRoot.h"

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
    setenv("NORVIK_PLATFORM_ROOT", path_.c_str(), 1);
    SetClock(clock_);
}

TempStateRoot::~TempStateRoot()
{
    SetClock(nullptr);
    SetStateRootOverride(std::nullopt);
    unsetenv("NORVIK_PLATFORM_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace Platform::Testing
