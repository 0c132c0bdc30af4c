// Fixtures of the background tasks' tests: a fresh state root and clock, the
// local time set by hand, and the background log's lines read back.
#pragma once

#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Simulators/service/SimulatedServiceTest.h"
#include "Platform/winrt/StorageFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Norvik::AmporaBackgroundTask::Testing {

// 2026-12-20 (a Sunday) 00:00 UTC.
inline constexpr std::chrono::sys_days kSunday{std::chrono::year{2026} / 12 / 20};

class BackgroundTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::Testing::PlatformTest::SetUp();
        BraxisAccess::AppServiceAccess::Instance().ResetForTest();
        Helpers::ICSConstants::enableFirstTiming = false;
        Helpers::ICSConstants::enableSecondTiming = false;
    }

    static void SetLocal(const char* key, const char* value)
    {
        Platform::ApplicationData::LocalSettings().Insert(key, std::string(value));
    }

    static std::optional<std::string> Local(const char* key)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
        if (!value || !std::holds_alternative<std::string>(*value)) {
            return std::nullopt;
        }
        return std::get<std::string>(*value);
    }

    // Local time = UTC here; `dayOffset` 0 is the Sunday, 2 the Tuesday.
    void SetLocalTime(int dayOffset, int hour, int minute, int second = 0, int millisecond = 0)
    {
        using namespace std::chrono;
        TestClock().SetLocalOffset(minutes(0));
        TestClock().SetUtcNow(Platform::SystemTime(kSunday + days(dayOffset) + hours(hour) + minutes(minute) +
                                                   seconds(second) + milliseconds(millisecond)));
    }

    std::filesystem::path LocalFolder() const { return Platform::StorageFolder::LocalFolder().Path(); }

    // Every log file of the local folder by name, with its whole content.
    std::map<std::string, std::string> LogFiles() const
    {
        std::map<std::string, std::string> files;
        if (!std::filesystem::exists(LocalFolder())) {
            return files;
        }
        for (const auto& entry : std::filesystem::directory_iterator(LocalFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".Log")) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream content;
                content << in.rdbuf();
                files[name] = content.str();
            }
        }
        return files;
    }

    // The lines of every debug log, time stamps cut off, CR LF removed.
    std::vector<std::string> DebugMessages() const
    {
        std::vector<std::string> messages;
        for (const auto& [name, content] : LogFiles()) {
            if (!name.starts_with("Debug_")) {
                continue;
            }
            std::size_t start = 0;
            while (start < content.size()) {
                const auto end = content.find("\r\n", start);
                const std::string line = content.substr(start, end - start);
                messages.push_back(line.size() > 23 ? line.substr(23) : line);
                if (end == std::string::npos) {
                    break;
                }
                start = end + 2;
            }
        }
        return messages;
    }
};

// The simulated service with its default firmware, served in process.
using FirmwareBackgroundTest = Simulators::Service::Testing::SimulatedServiceTest<BackgroundTest>;

} // namespace Norvik::AmporaBackgroundTask::Testing
