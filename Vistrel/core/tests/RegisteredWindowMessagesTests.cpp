/*
 * Checks that the three window messages registered by name carry the session-wide numbers for
 * those names, and that a window can receive them from a sender of lower integrity. One test
 * compares the shared message object with fresh registrations of the same strings. The other makes
 * a message-only window, opens its filter and then posts to it as a low-integrity sender. The
 * filter has to be opened before the posts, because it decides what the window accepts.
 */
#include "Vistrel/core/system/RegisteredWindowMessages.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/RegisteredMessages.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <set>

namespace Lumira {
namespace {

class RegisteredWindowMessagesTest : public Platform::Testing::PlatformTest {};

TEST_F(RegisteredWindowMessagesTest, NumbersAreTheSessionsNumbersForTheNames)
{
    const RegisteredWindowMessages& messages = RegisteredWindowMessages::Get();
    // The set drops duplicates, so a size of 3 shows that no two names share a number.
    std::set<UINT> numbers{messages.hotkey, messages.colorSpace, messages.setColorSpace};
    EXPECT_EQ(numbers.size(), 3u);
    for (UINT number : numbers) {
        // Windows hands out registered message numbers from 0xC000 to 0xFFFF, above the range
        // programs number themselves.
        EXPECT_GE(number, 0xC000u);
    }
    // Another process registering the same names gets the same numbers.
    EXPECT_EQ(Platform::RegisterWindowMessage("VRTNHotkey"), messages.hotkey);
    EXPECT_EQ(Platform::RegisterWindowMessage("TintaraColorSpace"), messages.colorSpace);
    EXPECT_EQ(Platform::RegisterWindowMessage("SetTintaraColorSpace"), messages.setColorSpace);
    EXPECT_EQ(&RegisteredWindowMessages::Get(), &messages);
}

TEST_F(RegisteredWindowMessagesTest, OnlyTheRegisteredMessagesPassTheFilterFromLowerIntegrity)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "FilterTestMainWindow";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    // Classes are per process; a second test in the same process finds it registered.
    if (Platform::RegisterClassEx(windowClass) == 0) {
        ASSERT_EQ(Platform::GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    }
    HWND window = Platform::CreateWindowEx(0, "FilterTestMainWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(RegisteredWindowMessages::AllowThroughFilter(window));

    const RegisteredWindowMessages& messages = RegisteredWindowMessages::Get();
    {
        Platform::ScopedSenderIntegrity low(Platform::IntegrityLevel::Low);
        EXPECT_TRUE(Platform::PostMessage(window, messages.hotkey, 0, 0));
        EXPECT_TRUE(Platform::PostMessage(window, messages.colorSpace, 0, 0));
        EXPECT_TRUE(Platform::PostMessage(window, messages.setColorSpace, 0, 0));
        // WM_COMMAND was not allowed through, so its refusal shows that the filter is in force and
        // that the three posts above passed because of AllowThroughFilter.
        EXPECT_FALSE(Platform::PostMessage(window, WM_COMMAND, 3251, 0));
        EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    }
    Platform::DestroyWindow(window);
}

} // namespace
} // namespace Lumira
