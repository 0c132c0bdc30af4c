#include "Platform/desktop/ProcessImages.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class ProcessImagesTest : public Testing::PlatformTest {
protected:
    void SetUp() override { InstallPsapiModule(); }

    static std::u16string Image(DWORD processId, DWORD size = 1000)
    {
        HMODULE psapi = LoadLibrary("psapi.dll", LoadScope::SystemFolder);
        EXPECT_NE(psapi, nullptr);
        auto get = reinterpret_cast<GetModuleFileNameExWFunction>(GetProcAddress(psapi, "GetModuleFileNameExW"));
        std::u16string name(size, u'?');
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        DWORD copied = 0;
        if (process != nullptr && get != nullptr) {
            copied = get(process, nullptr, name.data(), size);
            EXPECT_TRUE(CloseHandle(process));
        }
        FreeLibrary(psapi);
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
    GetWindowThreadProcessId(tray, &self);
    EXPECT_EQ(Image(self), u"C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
    SetProcessImageForTest(self, "C:\\Windows\\Explorer.EXE");
    EXPECT_EQ(Image(self), u"C:\\Windows\\Explorer.EXE");
    EXPECT_EQ(Image(self, 11), u"C:\\Windows") << "cut, with its zero";
    EXPECT_TRUE(IsZoomed(tray));
    DestroyWindow(tray);
    EXPECT_FALSE(IsZoomed(tray));
}

TEST_F(ProcessImagesTest, AnUnknownProcessCannotBeOpened)
{
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId() + 1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x1234)));
}

} // namespace
} // namespace Platform
