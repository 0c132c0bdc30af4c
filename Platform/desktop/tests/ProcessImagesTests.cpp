/*
 * Reads process images, module lists, snapshots and application ids through Windows-style process
 * calls and compares them with the records behind them. The psapi functions are looked up by name
 * in a loaded module, so the fixtures install that module first. The second fixture builds on the
 * first and sets a desktop with processes 41 and 42. Its helpers open a process, make the call,
 * close the handle and return plain strings or lists. The last test then switches on faults per
 * process and expects the same helpers to report failure.
 */
#include "Platform/desktop/ProcessImages.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/ProcessSnapshot.h"
#include "Platform/modules/Kernel32Module.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Platform {
namespace {

class ProcessImagesTest : public Testing::PlatformTest {
protected:
    // Image finds its function through LoadLibrary and GetProcAddress, so psapi has to be
    // installed before a test body runs.
    void SetUp() override { InstallPsapiModule(); }

    static std::u16string Image(DWORD processId, DWORD size = 1000)
    {
        HMODULE psapi = LoadLibrary("psapi.dll", LoadScope::SystemFolder);
        EXPECT_NE(psapi, nullptr);
        auto get = reinterpret_cast<GetModuleFileNameExWFunction>(GetProcAddress(psapi, "GetModuleFileNameExW"));
        // The question marks would show up in a comparison if the call reported more characters
        // than it wrote.
        std::u16string name(size, u'?');
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        DWORD copied = 0;
        if (process != nullptr && get != nullptr) {
            copied = get(process, nullptr, name.data(), size);
            EXPECT_TRUE(CloseHandle(process));
        }
        FreeLibrary(psapi);
        // If the process can't be opened or the read fails, copied is 0 and the result is an empty
        // string, not an error.
        return name.substr(0, copied);
    }
};

TEST_F(ProcessImagesTest, AWindowsProcessImageIsReadThroughPsapi)
{
    DWORD self = 0;
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "Shell_TrayWnd";
    windowClass.lpfnWndProc = DefWindowProc;
    ASSERT_TRUE(RegisterClassEx(windowClass));
    HWND tray = CreateWindowEx(0, "Shell_TrayWnd", "", WS_MAXIMIZE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The window was created here, so the id that comes back is that of the test's own process.
    GetWindowThreadProcessId(tray, &self);
    EXPECT_EQ(Image(self), u"C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
    SetProcessImageForTest(self, "C:\\Windows\\Explorer.EXE");
    EXPECT_EQ(Image(self), u"C:\\Windows\\Explorer.EXE");
    // The size counts the closing zero: 11 units hold the 10 characters of C:\Windows and the
    // zero. The call shortens the path instead of failing, unlike QueryFullProcessImageNameW
    // below.
    EXPECT_EQ(Image(self, 11), u"C:\\Windows") << "cut, with its zero";
    EXPECT_TRUE(IsZoomed(tray));
    DestroyWindow(tray);
    EXPECT_FALSE(IsZoomed(tray));
}

TEST_F(ProcessImagesTest, AnUnknownProcessCannotBeOpened)
{
    // No process is known under the id after our own. That gives ERROR_INVALID_PARAMETER, while a
    // known process that refuses to open gives ERROR_ACCESS_DENIED.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId() + 1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // This value never came from OpenProcess, so there is nothing to close.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x1234)));
}


// A desktop of one packaged application with two further modules and one
// host process whose snapshot name keeps its own case.
class ProcessRecordsTest : public ProcessImagesTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so it must call it; Image and Modules still need
        // psapi.
        ProcessImagesTest::SetUp();
        InstallKernel32Module();
        VirtualDesktop desktop;
        // No snapshot name is given for 41, so the snapshot is expected to use the last part of
        // the path, Maps.exe. The two listed modules come after the executable itself when modules
        // are enumerated.
        desktop.processes.push_back(DesktopProcess{
            41, "C:\\Program Files\\WindowsApps\\Vendor.Maps_1.0_x64__pub\\Maps.exe", 2, "Vendor.Maps_pub!App",
            {"C:\\Windows\\System32\\ntdll.dll", "C:\\Program Files\\WindowsApps\\Vendor.Maps_1.0_x64__pub\\core.dll"},
            {}, {}, false});
        // The path says dllhost.exe but the snapshot name says DllHost.exe, which shows which of
        // the two a call reads. The empty application id makes 42 a process without an
        // application.
        desktop.processes.push_back(DesktopProcess{42, "C:\\Windows\\System32\\dllhost.exe", 2, {}, {}, {}, "DllHost.exe", false});
        // A fatal failure in SetUp keeps the test body from running against the wrong desktop.
        ASSERT_TRUE(SetCurrentDesktop(desktop));
    }

    static std::vector<std::pair<DWORD, std::u16string>> Snapshot()
    {
        std::vector<std::pair<DWORD, std::u16string>> seen;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) {
            return seen;
        }
        PROCESSENTRY32W entry;
        // The size must be set before the first call; a wrong one ends the walk at once with
        // ERROR_BAD_LENGTH.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            seen.emplace_back(entry.th32ProcessID, entry.szExeFile);
        }
        // The loop also stops on an error, so this tells a finished walk from a broken one. It is
        // read before CloseHandle, which could change it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(CloseHandle(snapshot));
        EXPECT_FALSE(Process32FirstW(snapshot, &entry)) << "closed";
        return seen;
    }

    static std::u16string QueryImage(DWORD processId, DWORD units = 500)
    {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
        std::u16string name(units, u'?');
        DWORD size = units;
        // Size goes in as the capacity and comes back as the length without the zero. A path that
        // doesn't fit fails: the 31 characters of the dllhost.exe path can't go into 10 units.
        const BOOL read = process != nullptr && QueryFullProcessImageNameW(process, 0, name.data(), &size);
        if (process != nullptr) {
            // The test reads the last error after this helper returns, so a successful close has
            // to leave the error of the query in place.
            EXPECT_TRUE(CloseHandle(process));
        }
        return read ? name.substr(0, size) : u"<failed>";
    }

    static std::vector<std::u16string> Modules(DWORD processId)
    {
        HMODULE psapi = LoadLibrary("psapi.dll", LoadScope::SystemFolder);
        auto enumerate = reinterpret_cast<EnumProcessModulesExFunction>(GetProcAddress(psapi, "EnumProcessModulesEx"));
        auto path = reinterpret_cast<GetModuleFileNameExWFunction>(GetProcAddress(psapi, "GetModuleFileNameExW"));
        std::vector<std::u16string> paths;
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        HMODULE modules[8] = {};
        DWORD needed = 0;
        if (process != nullptr && enumerate(process, modules, sizeof(modules), &needed, LIST_MODULES_ALL)) {
            // Needed is in bytes, and it reports the room wanted, which can be more than the array
            // has. With 8-byte handles, three modules give 24 / 8 = 3; the limit of 8 keeps the
            // index inside the array.
            for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 8; ++i) {
                char16_t text[260] = {};
                path(process, modules[i], text, 260);
                paths.emplace_back(text);
            }
        }
        if (process != nullptr) {
            CloseHandle(process);
        }
        FreeLibrary(psapi);
        return paths;
    }

    static std::u16string UserModelId(DWORD processId)
    {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        std::uint32_t length = 0;
        // The first call has no buffer and only asks for the length, which includes the closing
        // zero. Vendor.Maps_pub!App has 19 characters, so length is 20 and the id is cut back to
        // 19.
        LONG first = GetApplicationUserModelId(process, &length, nullptr);
        std::u16string id;
        if (first == static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER)) {
            id.assign(length, u'?');
            EXPECT_EQ(GetApplicationUserModelId(process, &length, id.data()), 0);
            id.resize(length - 1);
        } else {
            // Other results become a marker: <1> when the process has no application, <0> for a
            // different code.
            id = u"<" + std::u16string(1, static_cast<char16_t>(u'0' + (first == APPMODEL_ERROR_NO_APPLICATION))) + u">";
        }
        if (process != nullptr) {
            CloseHandle(process);
        }
        return id;
    }
};

TEST_F(ProcessRecordsTest, TheSnapshotListsEveryKnownProcessByItsExecutableName)
{
    const auto seen = Snapshot();
    const std::vector<std::pair<DWORD, std::u16string>> desktop{{41, u"Maps.exe"}, {42, u"DllHost.exe"}};
    for (const auto& process : desktop) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), process), seen.end()) << Utf16ToUtf8(process.second);
    }
    // The test's own process is listed beside the two records, so the list is searched and not
    // compared as a whole.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair<DWORD, std::u16string>{GetCurrentProcessId(), u"Vistrel.exe"}),
              seen.end());

    SetProcessSnapshotFailsForTest(true);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
    PROCESSENTRY32W wrongSize;
    wrongSize.dwSize = 8;
    // The size is checked before the handle, so even a null snapshot reports the bad length.
    EXPECT_FALSE(Process32FirstW(nullptr, &wrongSize));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
}

TEST_F(ProcessRecordsTest, ImagePathsModulesAndUserModelIdsComeFromTheRecordsAndFailOnTheirKnobs)
{
    EXPECT_EQ(QueryImage(42), u"C:\\Windows\\System32\\dllhost.exe");
    EXPECT_EQ(QueryImage(42, 10), u"<failed>");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Modules(41), (std::vector<std::u16string>{
                               u"C:\\Program Files\\WindowsApps\\Vendor.Maps_1.0_x64__pub\\Maps.exe",
                               u"C:\\Windows\\System32\\ntdll.dll",
                               u"C:\\Program Files\\WindowsApps\\Vendor.Maps_1.0_x64__pub\\core.dll"}));
    EXPECT_EQ(UserModelId(41), u"Vendor.Maps_pub!App");
    EXPECT_EQ(UserModelId(42), u"<1>") << "no application";

    // Process 41 can still be opened, so its three reads fail on their own; 42 already fails at
    // OpenProcess.
    SetProcessFaultForTest(41, ProcessFault::ImagePath, true);
    SetProcessFaultForTest(41, ProcessFault::Modules, true);
    SetProcessFaultForTest(41, ProcessFault::UserModelId, true);
    SetProcessFaultForTest(42, ProcessFault::Open, true);
    EXPECT_EQ(QueryImage(41), u"<failed>");
    EXPECT_EQ(Image(41), u"");
    EXPECT_TRUE(Modules(41).empty());
    EXPECT_EQ(UserModelId(41), u"<0>");
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 42), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

} // namespace
} // namespace Platform
