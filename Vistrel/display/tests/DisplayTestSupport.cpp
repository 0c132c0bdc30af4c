// The display SDK's test doubles and fixture, compiled once on their own so the
// header stands without its users' includes; every family's tests link them.
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/Environment.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/registry/Registry.h"
#include "Platform/core/Text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace DisplayTesting {

// The variable and the directory are set up before the reset, so that the log's fresh start finds
// both in place.
void LogSdkToFile(const std::string& path)
{
    Platform::SetEnvironmentVariableForTest("PRINTD", path);
    // The path must be one that can be mapped, since the result is dereferenced unchecked. Only
    // the parent is created: for C:\Logs\sdk.log that is the Logs directory.
    ASSERT_TRUE(Platform::CreateDirectoryChain(Platform::MapWindowsPath(path)->parent_path()));
    ResetSdkDebugLog();
}

// Only unsets the variable; the fixture's TearDown resets the log itself.
void StopLoggingSdkToFile() { Platform::SetEnvironmentVariableForTest("PRINTD", std::nullopt); }

std::vector<std::string> SdkLogLines()
{
    const auto text = Platform::ReadWholeFile(*Platform::MapWindowsPath(kSdkLogPath));
    std::vector<std::string> lines;
    // A file that cannot be read counts as empty text, so the result is an empty list and not a
    // failure.
    std::istringstream stream(text.value_or(""));
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Reads the file anew on each call and looks for the text inside single lines, so a text that
// spans a line break is not found.
bool SdkLogHas(const std::string& text)
{
    for (const auto& line : SdkLogLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void SetIntelDriverVersion(const std::string& version)
{
    HKEY key;
    ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE,
                                       "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0000",
                                       &key),
              ERROR_SUCCESS);
    for (const auto& [name, text] : {std::pair{"MatchingDeviceId", std::string("pci\\ven_8086&dev_9a49")},
                                     std::pair{"DriverVersion", version}}) {
        const std::u16string wide = Platform::Utf8ToUtf16(text);
        // The registry takes the size in bytes with the terminator included: "30.0.101.1994" has
        // 13 characters, so (13 + 1) * 2 = 28.
        ASSERT_EQ(Platform::RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                          static_cast<DWORD>((wide.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    Platform::RegCloseKey(key);
}

} // namespace DisplayTesting
