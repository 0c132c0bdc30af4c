/*
 * Turns a Windows path into a host file and replaces that file's content.
 */
#include "fuzz/support/FuzzInputFile.h"

#include "Platform/files/WindowsPath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Fuzz {

std::string WriteInputFile(const std::string& windowsPath, std::string_view bytes)
{
    const auto file = Platform::MapWindowsPath(windowsPath);
    if (!file)
        std::abort();
    std::filesystem::create_directories(file->parent_path());
    // Truncated, so a 10-byte input after a 50-byte one leaves no old tail.
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::abort();
    return windowsPath;
}

} // namespace Fuzz
