// Fixtures of the background tasks' tests: a fresh state root and clock, the
// local time set by hand, and the background log's lines read back.
#pragma once

#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/XmlHelper.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Simulators/service/SimulatedServiceTest.h"
#include "Platform/winrt/StorageFolder.h"

#include <gtest/gtest.h>

#include <array>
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

// The base of the fixtures that run background code. What it resets in SetUp is shared by the
// whole process, so a value left by one test would otherwise reach the next. SetLocal and Local
// write and read the local settings through which tests and tasks talk to each other.
class BackgroundTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::Testing::PlatformTest::SetUp();
        // The access object is a single instance reached through Instance(), so its state has to
        // be dropped between tests.
        BraxisAccess::AppServiceAccess::Instance().ResetForTest();
        // Both flags are static and choose which start DelayICS moves. A flag left true by an
        // earlier test would move a start that the present test expects to stay.
        Helpers::ICSConstants::enableFirstTiming = false;
        Helpers::ICSConstants::enableSecondTiming = false;
    }

    static void SetLocal(const char* key, const char* value)
    {
        // Wrapped as std::string because Local accepts no other alternative of the stored variant.
        Platform::ApplicationData::LocalSettings().Insert(key, std::string(value));
    }

    // Gives nullopt both for a key that is absent and for a value that is not a string, so
    // comparing the result with a text fails in either case.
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
        // The zero offset makes the UTC instant set next read the same as local time.
        // SetLocalTime(2, 23, 45), for example, stands for Tuesday 2026-12-22 23:45.
        TestClock().SetLocalOffset(minutes(0));
        TestClock().SetUtcNow(Platform::SystemTime(kSunday + days(dayOffset) + hours(hour) + minutes(minute) +
                                                   seconds(second) + milliseconds(millisecond)));
    }

    std::filesystem::path LocalFolder() const { return Platform::StorageFolder::LocalFolder().Path(); }

    // Every log file of the local folder by name, with its whole content.
    std::map<std::string, std::string> LogFiles() const
    {
        std::map<std::string, std::string> files;
        // directory_iterator throws on a missing folder, so a folder that does not exist yet
        // counts as having no logs.
        if (!std::filesystem::exists(LocalFolder())) {
            return files;
        }
        for (const auto& entry : std::filesystem::directory_iterator(LocalFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".Log")) {
                // Binary mode keeps the CR LF pairs as they were written, and DebugMessages splits
                // on exactly that pair.
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream content;
                content << in.rdbuf();
                // The map is sorted by file name, so DebugMessages walks the logs in name order
                // and not in the order the directory lists them.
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
                // For a last line without CR LF, end is npos and the count is far too large;
                // substr then stops at the end of the text.
                const std::string line = content.substr(start, end - start);
                // The time stamp takes the first 23 characters, so a line of 30 gives its last 7.
                // A line of 23 or fewer is kept whole, so it still counts as a message.
                messages.push_back(line.size() > 23 ? line.substr(23) : line);
                // Leaving here matters: npos + 2 wraps round to 1, and the loop would start over
                // near the beginning of the file.
                if (end == std::string::npos) {
                    break;
                }
                // Steps over CR and LF. After a closing CR LF, start equals the size, so no empty
                // message is added at the end.
                start = end + 2;
            }
        }
        return messages;
    }
};

// The simulated service with its default firmware, served in process.
class FirmwareBackgroundTest : public Simulators::Service::Testing::SimulatedServiceTest<BackgroundTest> {
protected:
    using Week = std::map<std::string, std::array<const char*, 4>>;

    // Writes the charging (or hibernate) week: the days named, the others without windows.
    void WriteWeek(const Week& days, bool hibernate = false)
    {
        Helpers::PowerControlICS::Data week;
        Helpers::Records::ForEachDay(week, [&days](std::string_view name, auto& day) {
            // Days that are not named still get a Timespan, with its four times absent, so writing
            // a week also clears whatever the firmware held for them.
            auto& times = day.emplace().Timespan.emplace();
            // Names must match those of ForEachDay exactly; a misspelt day is not reported and
            // simply stays without windows.
            if (const auto found = days.find(std::string(name)); found != days.end()) {
                // A null pointer becomes an absent time, while "" would be written as a time that
                // is present but empty.
                auto text = [](const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; };
                times = {text(found->second[0]), text(found->second[1]), text(found->second[2]),
                         text(found->second[3])};
            }
        });
        std::string document;
        if (hibernate) {
            Helpers::PowerControlICS::SetIntelligentHibernateTimesInput request;
            request.Input.emplace().Data = week;
            document = Helpers::XmlHelper::SerializeToXmlString(request, Helpers::TextEncoding::Utf8, true);
        } else {
            Helpers::PowerControlICS::SetIntelligentSchedulerTimesInput request;
            request.Input.emplace().Data = week;
            document = Helpers::XmlHelper::SerializeToXmlString(request, Helpers::TextEncoding::Utf8, true);
        }
        const std::string name =
            hibernate ? "PowerControl.IntelligentHibernateTimes" : "PowerControl.IntelligentChargeScheduler";
        // get() waits for the write, so a ReadWeek that follows sees the new week. A failed
        // assertion marks the test as failed but returns only from this helper, not from the test.
        ASSERT_FALSE(BraxisAccess::AppServiceAccess::Instance().ServiceSetKrel(name, document).get().empty());
    }

    // The week the firmware holds, day by day: Start1, Stop1, Start2, Stop2 ("" for absent).
    std::map<std::string, std::array<std::string, 4>> ReadWeek(bool hibernate = false)
    {
        const std::string name =
            hibernate ? "PowerControl.IntelligentHibernateTimes" : "PowerControl.IntelligentChargeScheduler";
        const std::string reply = BraxisAccess::AppServiceAccess::Instance().ServiceGetKrel(name).get();
        std::optional<Helpers::PowerControlICS::Data> data;
        // The charging and the hibernate reply have a parser each, so the flag must pick the
        // setting's name and the parser together.
        if (hibernate) {
            data = Helpers::XmlHelper::DeserializeFromXmlStringForIHS(reply).Output->Data;
        } else {
            data = Helpers::XmlHelper::DeserializeFromXmlStringForICS(reply).Output->Data;
        }
        std::map<std::string, std::array<std::string, 4>> week;
        // Absent and empty times both come out as "", which is why a blanked day compares equal to
        // four empty strings.
        Helpers::Records::ForEachDay(*data, [&week](std::string_view name, const auto& day) {
            const auto& t = *day->Timespan;
            week[std::string(name)] = {t.Start1.value_or(""), t.Stop1.value_or(""), t.Start2.value_or(""),
                                       t.Stop2.value_or("")};
        });
        return week;
    }

    // Compares the whole name, including letter case, as the removal tests rely on.
    static bool HasTask(std::string_view name)
    {
        for (const auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
            if (task.Name == name) {
                return true;
            }
        }
        return false;
    }

    // Returns a copy of the first registration with that name, so a test can keep it and compare
    // its TaskId after registering again.
    static std::optional<Platform::Background::BackgroundTaskRegistration> Task(std::string_view name)
    {
        for (auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
            if (task.Name == name) {
                return task;
            }
        }
        return std::nullopt;
    }
};

} // namespace Norvik::AmporaBackgroundTask::Testing
