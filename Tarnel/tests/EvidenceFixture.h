// Seeds the evidence of one simulated computer under the test's state root:
// WMI baseboard, registry, display adapters, feature-byte file, test marker.
#pragma once

#include "Platform/com/ComRuntime.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/IniFile.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryFaults.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarnelTesting {

namespace fs = std::filesystem;

inline std::string Narrow(std::u16string_view text) { return Platform::Utf16ToUtf8(text); }

// No helper runs by itself, so evidence that a test does not seed stays absent. An ASSERT that
// fails inside a helper ends only that helper; a test that must not go on has to ask
// HasFatalFailure() afterwards.
class EvidenceTest : public Platform::Testing::PlatformTest {
protected:
    static constexpr const char* kBiosKey = "HARDWARE\\DESCRIPTION\\System\\BIOS";
    static constexpr const char* kVideoKey = "SYSTEM\\CurrentControlSet\\Control\\Video";

    void TearDown() override
    {
        // These settings are made through free functions and do not belong to the fixture object,
        // so they are undone by hand; a fault left armed could reach the next test in the same
        // process.
        Platform::ClearWmiClassesForTest();
        Platform::ClearWmiFaultsForTest();
        Platform::ClearRegistryFaultsForTest();
        Platform::SetCoInitializeFailureForTest(std::nullopt);
    }

    static void SetWmiBoards(std::vector<Platform::WmiRow> rows)
    {
        // The rows replace those set before, so a test can change its board midway. Their order
        // counts, because the probe asks only the first instance.
        Platform::SetWmiClassForTest("root\\CIMV2", "Win32_BaseBoard", std::move(rows));
    }
    // A WmiValue can also hold a number, a boolean or null, which gives a board whose product is
    // not text.
    static void SetWmiProduct(Platform::WmiValue product) { SetWmiBoards({Platform::WmiRow{{"Product", product}}}); }

    static void SetRegistryText(const std::string& key, const std::string& name, std::string_view text)
    {
        // Create also serves a key that is there already, so several values can be put under one
        // key.
        auto opened = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, key);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->SetString(name, text));
    }
    static void SetRegistryBytes(const std::string& key, const std::string& name, DWORD type,
                                 const std::vector<BYTE>& bytes)
    {
        // Goes below SetString so that the type and the exact bytes are the caller's: a missing
        // NUL, an odd length or no data at all.
        auto opened = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, key);
        ASSERT_TRUE(opened);
        ASSERT_EQ(Platform::RegSetValueEx(opened->Handle(), name, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
    }
    static void SetRegistryProduct(std::string_view product) { SetRegistryText(kBiosKey, "BaseBoardProduct", product); }

    // Control\Video\<adapterKey>\<instance> "MatchingDeviceId".
    static void AddMatchingId(const std::string& adapterKey, const std::string& instance, std::string_view id)
    {
        SetRegistryText(std::string(kVideoKey) + "\\" + adapterKey + "\\" + instance, "MatchingDeviceId", id);
    }

    // A machine whose display devices report exactly these DeviceIDs, in order.
    static void SetAdapters(const std::vector<std::string>& deviceIds)
    {
        // Starting from an empty machine makes each call replace the adapters of the one before,
        // and makes an empty list leave none.
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
        int display = 1;
        for (const auto& id : deviceIds) {
            auto adapter = Simulators::MakeAdapter("a" + std::to_string(display), "Adapter", 0x8086, 0x1, 0x1);
            adapter.pnpDeviceId = id;
            // The counter is raised here, after it has named the adapter, so the first pair is
            // "a1" with output 1 and the second "a2" with output 2.
            adapter.outputs.push_back(Simulators::MakeOutput(display++, RECT{}, std::nullopt));
            Simulators::AddAdapter(machine, std::move(adapter));
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(std::move(machine)));
    }

    static void WriteFeatureByte(std::string_view value)
    {
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath("C:\\Norvik\\BIN")));
        ASSERT_TRUE(Platform::WritePrivateProfileString("BIOS Strings", "FeatureByte", value,
                                                        "C:\\Norvik\\BIN\\qtarn_bbv2.ini"));
    }
    void WriteIniFile(std::string_view content)
    {
        // Replaces the whole file with raw text, so a test can leave out or respell the section
        // and the key, which WriteFeatureByte fixes.
        ASSERT_TRUE(Platform::CreateDirectoryChain(Root() / "drive_c/Norvik/BIN"));
        ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "drive_c/Norvik/BIN/qtarn_bbv2.ini", content));
    }

    // Where the common application-data folder lies under the state root. The last name must equal
    // kTestMarkerFolderName, or the probe looks elsewhere.
    fs::path MarkerPath() const { return Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test"; }
    void MakeMarkerFolder() { ASSERT_TRUE(Platform::CreateDirectoryChain(MarkerPath())); }
    void MakeMarkerFile()
    {
        // Only the parent is made, since the marker's own name must stay free for the file.
        ASSERT_TRUE(Platform::CreateDirectoryChain(MarkerPath().parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(MarkerPath(), "not a folder"));
    }
};

} // namespace TarnelTesting
