/*
 * Checks the life of a dialog over the window: ShowAsync returns a task that becomes ready when
 * the dialog closes and, for a content dialog, tells which button closed it. The tests open a
 * dialog, close it in different ways and then look at the task and at ContentDialog::OpenDialog,
 * which is null while none is open. That state is shared by all dialogs, so one left open would
 * keep the next from opening.
 */
#include "Platform/core/ProcessReset.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/MessageDialog.h"
#include "Platform/xaml/Window.h"

#include <memory>

#include <gtest/gtest.h>

namespace Platform::Xaml {
namespace {

class ContentDialogTest : public Platform::Testing::PlatformTest {};

TEST_F(ContentDialogTest, ShowCompletesWithTheButtonThatClosedIt)
{
    struct Case {
        void (*close)(ContentDialog&);
        ContentDialogResult result;
    };
    // Hide and Escape both give None; only the two buttons have results of their own.
    const Case cases[] = {{[](ContentDialog& d) { d.Hide(); }, ContentDialogResult::None},
                          {[](ContentDialog& d) { d.PressPrimaryButton(); }, ContentDialogResult::Primary},
                          {[](ContentDialog& d) { d.PressSecondaryButton(); }, ContentDialogResult::Secondary},
                          {[](ContentDialog& d) { d.PressKey(VirtualKey::Escape); }, ContentDialogResult::None}};
    for (const auto& c : cases) {
        ContentDialog dialog;
        auto shown = dialog.ShowAsync();
        EXPECT_EQ(ContentDialog::OpenDialog(), &dialog);
        EXPECT_FALSE(shown.is_ready());
        c.close(dialog);
        // The task is read after closing, on the same thread. Asked earlier, get would wait for a
        // close that could no longer come.
        EXPECT_EQ(shown.get(), c.result);
        EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
    }
}

TEST_F(ContentDialogTest, ASecondDialogCannotOpenWhileOneIsOpen)
{
    ContentDialog first, second;
    auto shown = first.ShowAsync();
    try {
        (void)second.ShowAsync();
        FAIL() << "a second dialog opened";
    } catch (const HResultError& error) {
        // The cast makes the code unsigned; as a signed 32-bit number it would be negative and not
        // compare cleanly with the literal.
        EXPECT_EQ(static_cast<std::uint32_t>(error.Code()), 0x80000019u);
    }
    EXPECT_FALSE(second.IsOpen());
    first.Hide();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    // The refused attempt must leave the second dialog usable once the first has closed.
    auto again = second.ShowAsync();
    second.Hide();
    EXPECT_EQ(again.get(), ContentDialogResult::None);
}

TEST_F(ContentDialogTest, EscapeHandledInsideKeepsTheDialogOpen)
{
    ContentDialog dialog;
    auto content = std::make_shared<Element>("Grid");
    dialog.Root()->AddChild(content);
    auto token =
        content->KeyDown.Add([](Element&, KeyRoutedEventArgs& args) { args.Handled = args.Key == VirtualKey::Escape; });
    auto shown = dialog.ShowAsync();
    // The key starts at the inner element. Marking it as handled there uses it up, so the dialog's
    // own closing on Escape does not follow.
    dialog.PressKey(VirtualKey::Escape, content.get());
    EXPECT_TRUE(dialog.IsOpen());
    dialog.Hide();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
}

TEST_F(ContentDialogTest, ADialogDestroyedWhileOpenCompletesAndFreesTheWindow)
{
    // The dialog goes out of scope while still open, and only the task leaves the lambda. Its
    // destruction has to complete the task, or get below would never return.
    Task<ContentDialogResult> shown = [] {
        ContentDialog dialog;
        return dialog.ShowAsync();
    }();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(ContentDialogTest, WorkPostedToTheWindowRunsWhenTheUiThreadPumpsAndAResetDropsTheRest)
{
    int ran = 0;
    ASSERT_TRUE(Window::Dispatcher()->Post([&] { ++ran; }));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(Window::Dispatcher()->RunPending(), 1u);
    EXPECT_EQ(ran, 1);

    // Work still queued at a reset is dropped, and a dialog it held is closed.
    auto dialog = std::make_shared<ContentDialog>();
    auto shown = dialog->ShowAsync();
    // Held across the reset so that the dispatcher handed out afterwards can be compared with it.
    auto old = Window::Dispatcher();
    // The move makes the queued work the dialog's only owner, so dropping that work unrun destroys
    // the dialog and completes its task with None.
    ASSERT_TRUE(old->Post([held = std::move(dialog)] {}));
    Platform::ResetProcessState();
    EXPECT_EQ(shown.get(), ContentDialogResult::None);
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
    EXPECT_NE(Window::Dispatcher(), old);
    EXPECT_EQ(ran, 1);
}

TEST_F(ContentDialogTest, AMessageDialogShowsItsTextOverTheWindowUntilClosedEvenWhenItsCallerLetGo)
{
    Task<void> shown;
    {
        MessageDialog message("The drop-down could not open.", "Schedule");
        shown = message.ShowAsync();
    }
    // The MessageDialog object is gone by now, so what it opened must be kept alive by something
    // other than the caller.
    auto* open = ContentDialog::OpenDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Root()->StringOr("Title", ""), "Schedule");
    EXPECT_EQ(open->Root()->StringOr("CloseButtonText", ""), "Close");
    EXPECT_EQ(open->Root()->FindName("MessageDialogContent")->Text(), "The drop-down could not open.");
    EXPECT_FALSE(shown.is_ready());

    // Only one dialog at a time, as for content dialogs.
    MessageDialog second("another");
    EXPECT_THROW((void)second.ShowAsync(), HResultError);

    open->Hide();
    EXPECT_TRUE(shown.is_ready());
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

} // namespace
} // namespace Platform::Xaml
