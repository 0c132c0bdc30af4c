// Fixture of the battery test's tests: the simulated service in process, the
// power stand-in and the SMBIOS facts back at their start values, the clock on
// 2024-03-02 14:05:09 in en-US, and the battery test log read back entry by entry.
#pragma once

#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"
#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/power/BatteryDevices.h"
#include "Platform/power/PowerManager.h"
#include "Platform/winrt/Culture.h"
#include "Platform/winrt/LocalDateTime.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::Testing {

using Diagnostics = SDKs::KrelSDK::Commands::Diagnostics;

// One battery's 78-byte record of the battery information command.
struct BatteryReading {
    // ToBytes writes these words in declaration order, so a new or moved field also needs its
    // place in the list there. The defaults describe a healthy pack that is charging, and tests
    // change just the fields they are about.
    std::uint16_t DesignCapacity = 5700;
    std::uint16_t FullChargeCapacity = 5420;
    std::uint16_t RemainingCapacity = 4100;
    std::uint16_t MaxError = 1;
    std::uint16_t CycleCount = 87;
    std::uint16_t Temperature = 29;
    std::uint16_t Voltage = 12450;
    std::uint16_t Current = 1500;
    std::uint16_t DesignVoltage = 11550;
    std::uint16_t StatusWord = 0x0080;
    std::uint16_t CellVoltage1 = 4150;
    std::uint16_t CellVoltage2 = 4148;
    std::uint16_t CellVoltage3 = 4152;
    // A cell reading of 0 is ignored by the voltage check, so this default describes a pack with
    // three cells in use.
    std::uint16_t CellVoltage4 = 0;
    std::string SerialNumber = "SN 2019/07/15";
    std::string Manufacturer = "323-5AB";
    std::string CTLabel = "CT0123456789AB";

    // Lays the record out as 14 words of two bytes, which fill offsets 0 to 27, followed by three
    // text fields of 16, 18 and 16 bytes. That ends at 78; the rest of the 128-byte buffer stays
    // zero.
    Bytes ToBytes() const
    {
        Bytes data(128, 0);
        const std::uint16_t words[] = {DesignCapacity, FullChargeCapacity, RemainingCapacity, MaxError,
                                       CycleCount,     Temperature,        Voltage,           Current,
                                       DesignVoltage,  StatusWord,         CellVoltage1,      CellVoltage2,
                                       CellVoltage3,   CellVoltage4};
        for (std::size_t i = 0; i < std::size(words); ++i) {
            // Low byte first: 5700 is 0x1644 and is stored as 44 16.
            data[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
            data[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
        }
        // Text longer than its field is cut so it cannot run into the next one, and shorter text
        // leaves zero bytes behind it. The default CTLabel has 14 characters, so two of its 16
        // bytes stay zero.
        const auto put = [&data](std::size_t offset, std::size_t size, const std::string& text) {
            std::copy_n(text.begin(), std::min(size, text.size()), data.begin() + static_cast<std::ptrdiff_t>(offset));
        };
        put(28, 16, SerialNumber);
        put(44, 18, Manufacturer);
        put(62, 16, CTLabel);
        return data;
    }
};

// Keeps the clock and culture fixed so that log stamps are predictable, and offers helpers to set
// a battery and to read the log back as separate messages.
class BatteryTestFixture : public KrelFirmwareTest {
protected:
    void SetUp() override
    {
        KrelFirmwareTest::SetUp();
        // The culture decides how the stamp is written. LogEntries looks for a 12-hour time with
        // AM or PM, so under another format it would find no entries; hence the fatal assertion.
        ASSERT_TRUE(Platform::SetCurrentCulture("en-US"));
        SetLocalTime({2024, 3, 2, 14, 5, 9});
    }

    void TearDown() override
    {
        // Power state is set through free functions and does not go away with the fixture object,
        // so it is reset here lest the next test inherit it.
        Platform::Power::ResetPowerForTest();
        KrelFirmwareTest::TearDown();
    }

    void SetLocalTime(const Platform::LocalDateTime& local)
    {
        // With an offset of zero, local time and UTC coincide, so the given local time can be set
        // directly as the UTC time.
        TestClock().SetLocalOffset(std::chrono::minutes(0));
        TestClock().SetUtcNow(local.ToTimePoint());
    }

    void SetBattery(const BatteryReading& reading, std::uint8_t index = 0)
    {
        service.Firmware().SetBatteryInfo(index, reading.ToBytes());
    }

    static std::filesystem::path LogPath()
    {
        const auto folder = Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::PackageLocalCache));
        return *folder / "BatteryTest.log";
    }

    // A log that does not exist reads as empty text, which LogEntries turns into an empty list.
    static std::string LogText() { return Platform::ReadWholeFile(LogPath()).value_or(""); }

    // The messages of the log, each without its time stamp.
    static std::vector<std::string> LogEntries()
    {
        // Entries are split at the stamps and not at line feeds, because a message may lack a line
        // feed or the next stamp may follow on the same line.
        static const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{1,2}:\d{2}:\d{2} (AM|PM): )");
        const std::string text = LogText();
        std::vector<std::string> entries;
        // The iterators refer to both the text and the pattern, so each must outlive the loop; a
        // temporary string here would leave them dangling.
        auto it = std::sregex_iterator(text.begin(), text.end(), stamp);
        for (; it != std::sregex_iterator(); ++it) {
            const auto start = static_cast<std::size_t>(it->position() + it->length());
            auto next = std::next(it);
            // A message runs up to the next stamp, or to the end of the text for the last one, and
            // keeps its own line feed.
            const auto end = next == std::sregex_iterator() ? text.size() : static_cast<std::size_t>(next->position());
            entries.push_back(text.substr(start, end - start));
        }
        return entries;
    }

    // Compares the whole message, including its closing line feed; a part of a line does not
    // match.
    static bool Logged(const std::string& entry)
    {
        const auto entries = LogEntries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }

    // Makes every later log append fail: the log file's place is taken by a folder.
    static void MakeLogUnwritable()
    {
        // The file has to go first, since a folder cannot be created where a file of that name
        // exists. Removing a missing file is no error, so this also works before anything was
        // logged. Earlier entries are lost.
        std::filesystem::remove(LogPath());
        std::filesystem::create_directories(LogPath());
    }
};

} // namespace Norvik::Zodado::Client::Testing
