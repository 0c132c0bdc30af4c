// Vistrel's window operations with the display service running as make run
// starts it: the helper window is there, so they go over the session pipe to
// the service's process, which moves the other application's window in the
// desktop that every process of the root reads.
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/SpawnedProgram.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using Platform::Testing::SpawnedProgram;

class SessionHelperProcessTest : public Platform::Testing::PlatformTest {
protected:
    SessionHelperProcessTest() { Platform::InstallCrypt32Module(); }

    std::unique_ptr<SpawnedProgram> StartDaemon(const char* program)
    {
        auto daemon = std::make_unique<SpawnedProgram>(
            program, std::vector<std::string>{}, Platform::Testing::EnvironmentOverrides{{"NORVIK_PLATFORM_ROOT", Root().string()}},
            Root() / (std::filesystem::path(program).filename().string() + ".log"));
        EXPECT_EQ(daemon->ReadOutput(5), "ready") << program;
        return daemon;
    }

    static HWND Notepad()
    {
        Platform::ResetCurrentDesktop(); // what the machine simulator laid out
        for (const auto& window : Platform::CurrentDesktop()->windows) {
            if (window.title == "Untitled - Notepad") {
                return reinterpret_cast<HWND>(window.handle);
            }
        }
        return nullptr;
    }

    static RECT FileRect(HWND window)
    {
        const auto desktop = Platform::VirtualDesktop::Load(Platform::DesktopFilePath());
        const Platform::DesktopWindow* found =
            desktop ? desktop->FindWindow(reinterpret_cast<std::uintptr_t>(window)) : nullptr;
        return found != nullptr ? found->rect : RECT{-1, -1, -1, -1};
    }
};

TEST_F(SessionHelperProcessTest, TheServicesHelperMovesAnotherApplicationsWindow)
{
    auto machine = StartDaemon(MACHINE_SIM);
    auto service = StartDaemon(DISPLAY_SERVICE_SIM);
    HWND notepad = Notepad();
    ASSERT_NE(notepad, nullptr);

    Testing::PluginTestProduct product;
    Zentu_ServicePlugin plugin(&product);
    ASSERT_TRUE(plugin.IsHelperWindowPresent());
    ASSERT_TRUE(plugin.SetWindowPos(notepad, nullptr, 300, 40, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(FileRect(notepad), (RECT{300, 40, 940, 520}));

    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.rcNormalPosition = RECT{20, 30, 820, 630};
    ASSERT_TRUE(plugin.SetWindowPlacement(notepad, placement));
    Platform::ResetCurrentDesktop();
    EXPECT_TRUE(Platform::IsIconic(notepad));
    ASSERT_TRUE(plugin.RestoreWindow(notepad));
    Platform::ResetCurrentDesktop();
    EXPECT_FALSE(Platform::IsIconic(notepad));
    EXPECT_EQ(FileRect(notepad), (RECT{20, 30, 820, 630}));

    // Minimised here, as another process of the root may do behind the service's back.
    ASSERT_TRUE(Platform::ShowWindow(notepad, SW_MINIMIZE) || Platform::IsIconic(notepad));
    ASSERT_TRUE(Platform::IsIconic(notepad));
    ASSERT_TRUE(plugin.RestoreWindow(notepad));
    Platform::ResetCurrentDesktop();
    EXPECT_FALSE(Platform::IsIconic(notepad));

    // A window the desktop does not have is refused, not reported done.
    HWND gone = reinterpret_cast<HWND>(Platform::CurrentDesktop()->NextHandle());
    EXPECT_FALSE(plugin.SetWindowPos(gone, nullptr, 0, 0, 100, 100, SWP_NOZORDER));
    EXPECT_FALSE(plugin.PostWindowMessage(gone, WM_CLOSE, 0, 0));
}

} // namespace
} // namespace Lumira
