/*
 * Checks when a window of another process can be found from this one. A child process exports a
 * class and creates a window of it, and the test looks it up by class name. Records of such
 * windows are files in the shared folder of the state root, and a record counts only while the
 * process that owns the window is alive.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/StateRoot.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Platform;
using namespace DesktopTests;

namespace {

constexpr const char* kClass = "SharedTestClass";

class SharedWindowsTest : public DesktopTest {
protected:
    // A child process that shows a window of the exported class and lives on.
    static std::unique_ptr<Testing::HeldChild> StartOwner()
    {
        auto owner = std::make_unique<Testing::HeldChild>([] {
            ExportWindowClass(kClass);
            return RegisterClassWith(kClass) != 0 && CreateTestWindow(kClass, nullptr, 0, "Shared") != nullptr ? 0 : 1;
        });
        // Ready returns the child's result; a null owner tells the test that the class or window
        // could not be made.
        return owner->Ready() == 0 ? std::move(owner) : nullptr;
    }

    // The record a process with this id would leave for a window of the class.
    static void WriteRecordFor(pid_t pid)
    {
        std::ostringstream name;
        // The id is written before the switch to hex, so process 1234 gives 1234-10010.window.
        name << pid << "-" << std::hex << 0x10010 << ".window";
        ASSERT_TRUE(WriteFileAtomic(StateRoot() / "desktop" / "shared" / name.str(), std::string(kClass) + "\nShared\n"));
    }
};

TEST_F(SharedWindowsTest, AWindowOfALiveOwnerIsFoundAndGoesWithItsOwnerBeforeItIsReaped)
{
    auto owner = StartOwner();
    ASSERT_TRUE(owner);
    HWND found = FindWindow(kClass, std::nullopt);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsWindow(found));
    DWORD pid = 0;
    GetWindowThreadProcessId(found, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(owner->Pid()));

    owner->Kill(); // dead, its record left, not yet waited for
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(FindWindow(kClass, std::nullopt), nullptr);
    EXPECT_FALSE(PostMessage(found, WM_COMMAND, 1, 0));
}

TEST_F(SharedWindowsTest, ARecordWhoseProcessIdAnotherProcessNowHasFindsNothing)
{
    // This child is alive but made no window, so a running process with the recorded id is not
    // enough. It stays in scope so the id remains in use during the search.
    Testing::HeldChild other([] { return 0; });
    ASSERT_EQ(other.Ready(), 0);
    ASSERT_TRUE(CreateDirectoryChain(StateRoot() / "desktop" / "shared"));
    WriteRecordFor(other.Pid());
    EXPECT_EQ(FindWindow(kClass, std::nullopt), nullptr);
}

} // namespace
