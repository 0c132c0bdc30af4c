#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Fuzz {

namespace {

std::filesystem::path MakeRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "norvik-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary state root");
    return std::filesystem::path(pattern);
}

void RemoveRoot();

// Never destroyed: the removal at exit still reads it.
const std::filesystem::path& Root()
{
    static const std::filesystem::path* root = [] {
        auto* made = new std::filesystem::path(MakeRoot());
        Platform::SetStateRootOverride(*made);
        setenv("NORVIK_PLATFORM_ROOT", made->c_str(), 1);
        // A root thrown away at exit needs no flush to disk; inputs that store
        // files would otherwise wait on the disk for each write.
        Platform::SetDurableWritesForTest(false);
        std::atexit(RemoveRoot);
        return made;
    }();
    return *root;
}

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
}

} // namespace

const std::filesystem::path& FuzzStateRoot()
{
    return Root();
}

} // namespace Fuzz
