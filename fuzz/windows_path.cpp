// Windows path texts from outside (ini files, registry values, service
// replies): whatever MapWindowsPath accepts must name a place inside the state
// root. A result outside it is a finding.
#include "Platform/files/WindowsPath.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <string>

namespace {

bool Inside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    const auto normal = path.lexically_normal();
    const auto relative = normal.lexically_relative(root.lexically_normal());
    if (relative.empty() || relative.is_absolute())
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& root = Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::string_view name = input.TextUntil('\n');
    const std::string_view path = input.Rest();

    if (auto mapped = Platform::MapWindowsPath(path); mapped && !Inside(*mapped, root))
        std::abort();
    // Callers join outside names to their own folders.
    const std::string joined = Platform::JoinWindowsPath("C:\\ProgramData", name);
    if (auto mapped = Platform::MapWindowsPath(joined); mapped && !Inside(*mapped, root))
        std::abort();
    (void)Platform::IsReservedDeviceName(name);
    return 0;
}
