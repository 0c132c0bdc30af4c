// A fresh state root whose program folder the tests lay colour files into.
#pragma once

#include "Platform/core/ProcessReset.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ColorSpaceTesting {

inline constexpr const char* kProgramFolder = "C:\\Program Files\\Norvik Vistrel";

class ColorSpaceTest : public Platform::Testing::PlatformTest {
protected:
    static std::filesystem::path ProgramFolder()
    {
        const auto folder = *Platform::MapWindowsPath(kProgramFolder);
        // Does nothing if the folder is already there, so this can be called repeatedly.
        std::filesystem::create_directories(folder);
        return folder;
    }

    // `relative` below the program folder, with '/' between folders.
    static std::filesystem::path Lay(const std::string& relative, std::string_view content)
    {
        const auto path = ProgramFolder() / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode and the explicit size keep line ends and '\0' bytes as given. The temporary
        // stream closes at the end of the statement, so the file is complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        // A file that cannot be opened reads as an empty string, so a test that expects no content
        // should check existence separately.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

} // namespace ColorSpaceTesting
