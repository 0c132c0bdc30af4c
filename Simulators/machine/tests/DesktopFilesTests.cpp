/*
 * Checks that the default desktop and the files written for it agree: the icons it names load, the
 * package's files lie where their Windows paths map to, and windows, parents and processes refer
 * to each other correctly. The tests that look at files call WriteDefaultDesktopFiles first; the
 * window test needs only the desktop built in memory.
 */
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/DesktopFiles.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Simulators {
namespace {

class DesktopFilesTest : public Platform::Testing::PlatformTest {};

TEST_F(DesktopFilesTest, EveryIconTheDefaultDesktopNamesLoads)
{
    ASSERT_TRUE(WriteDefaultDesktopFiles());
    const Platform::VirtualDesktop desktop = DefaultDesktop(Platform::SimulatedMachine::Default());
    int icons = 0;
    // An empty path is neither loaded nor counted, as a process or window may have no icon. The
    // count at the end keeps the test from passing because paths went missing.
    auto loads = [&](const std::string& file, const std::string& who) {
        if (file.empty()) {
            return;
        }
        ++icons;
        EXPECT_NE(Platform::LoadIconFile(file, Platform::SmallIconSize), nullptr) << who << ": " << file;
    };
    for (const auto& process : desktop.processes) {
        loads(process.icon, process.image);
    }
    for (const auto& window : desktop.windows) {
        loads(window.icon, window.title);
    }
    EXPECT_EQ(icons, 6) << "the browser, the viewer and the packaged application, process and window each";
}

TEST_F(DesktopFilesTest, ThePackagedApplicationHasItsManifestAndLogo)
{
    ASSERT_TRUE(WriteDefaultDesktopFiles());
    const auto manifest = Platform::ReadWholeFile(*Platform::MapWindowsPath(std::string(kPackageRoot) + "\\AppxManifest.xml"));
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest->find("<DisplayName>Norvik Weather</DisplayName>"), std::string::npos);
    const auto logo = Platform::ReadWholeFile(*Platform::MapWindowsPath(std::string(kPackageRoot) + "\\Assets\\StoreLogo.png"));
    ASSERT_TRUE(logo);
    // A PNG file starts with the byte 0x89 followed by the letters, so the comparison begins at
    // offset 1.
    EXPECT_EQ(logo->substr(1, 3), "PNG");
    for (const std::string& program : {std::string(kBrowserImage), std::string(kPackageRoot) + "\\Weather.exe"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(*Platform::MapWindowsPath(program))) << program;
    }
}

TEST_F(DesktopFilesTest, TheBrowserIsOnTheExternalMonitorAndTheCoreWindowInItsFrame)
{
    const Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
    const Platform::VirtualDesktop desktop = DefaultDesktop(machine);
    // Both pointers refer to elements of desktop.windows, so the desktop must outlive them and its
    // window list must not change.
    const Platform::DesktopWindow* browser = nullptr;
    const Platform::DesktopWindow* core = nullptr;
    for (const auto& window : desktop.windows) {
        if (window.title == kBrowserTitle) {
            browser = &window;
        }
        if (window.className == "Windows.UI.Core.CoreWindow") {
            core = &window;
        }
    }
    ASSERT_TRUE(browser && core);
    const RECT external = machine.FindOutput("\\\\.\\DISPLAY3")->desktop;
    EXPECT_GE(browser->rect.left, external.left);
    EXPECT_LE(browser->rect.right, external.right);
    EXPECT_EQ(desktop.FindProcess(browser->processId)->image, kBrowserImage);
    // The core window's parent belongs to a different process: the frame to
    // ApplicationFrameHost.exe, the core window to the packaged application. Only the core
    // window's process is checked for the application's aumid.
    const Platform::DesktopWindow* frame = desktop.FindWindow(core->parent);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->className, "ApplicationFrameWindow");
    EXPECT_EQ(desktop.FindProcess(frame->processId)->image, "C:\\Windows\\System32\\ApplicationFrameHost.exe");
    EXPECT_EQ(desktop.FindProcess(core->processId)->aumid, kPackagedAumid);
    EXPECT_NE(desktop.foreground, browser->handle);
}

} // namespace
} // namespace Simulators
