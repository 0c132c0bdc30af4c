/*
 * Drives the button that DPMenuBar puts on another window, on a simulated desktop. Start() has the
 * partition plug-in run a job that makes a message window; an AttachMessage sent there creates a
 * button for the given target. Clicks sent to that button end up in PartitionMessageQueue or open
 * the layout menu, whose commands travel on to the main window. Window work runs inline on the
 * test's own thread, so results can be checked at once, except posted ones, which need Pump()
 * first.
 */
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPMenu.h"
#include "Vistrel/partition/windows/DPMenuBar.h"
#include "Vistrel/partition/WindowsMgr.h"

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/core/threads/DoneSignal.h"
#include "Vistrel/core/threads/WorkOperation.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/WindowPainting.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {
namespace {

// Runs window-thread work at once on the caller's thread, which then owns the
// windows; or takes it without a token, as a broken executor would.
class InlinePartition : public Testing::PartitionDouble {
public:
    using PartitionDouble::PartitionDouble;
    // When false, the call still answers true, but the job is not run and the caller's token stays
    // as it was.
    bool giveToken = true;
    int jobs = 0;
    bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind) override
    {
        ++jobs;
        if (!giveToken) {
            return true;
        }
        // Run before it is handed out, so the caller receives a token for work that is already
        // done. Windows made by the job belong to the test's thread, where Pump() can reach them.
        auto operation = std::make_shared<WorkOperation>(nullptr, 1, job, std::make_shared<DoneSignal>(), false);
        operation->Run();
        if (token != nullptr) {
            *token = operation;
        }
        return true;
    }
};

class Product : public Testing::PluginTestProduct {};

// Global because a window procedure gets no fixture to write to. The fixture's constructor empties
// it, so that commands from one test do not appear in the next.
std::vector<std::pair<UINT, WPARAM>> g_commands;

LRESULT RecordingMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Other messages must reach the default procedure: on Windows, answering 0 to WM_NCCREATE
    // makes the creation of the window fail.
    if (message == WM_COMMAND) {
        g_commands.emplace_back(message, wParam);
        return 0;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

// The application (its program folder holding the art), the executable's
// strings and a partition main window that records the commands it gets.
class DPMenuBarTest : public PartitionTests::PartitionDesktopTest {
protected:
    DPMenuBarTest()
    {
        g_commands.clear();
        Platform::SetExecutableStrings(
            std::map<UINT, std::string>(ExecutableStrings().begin(), ExecutableStrings().end()));
        app_ = std::make_unique<App>([this](App& app) {
            auto product = std::make_unique<Product>();
            product->app = &app;
            product_ = product.get();
            return product;
        });
        app_->Init();
        // Built by hand and not registered with the product, so the fixture owns it and has to
        // free it before the application exits.
        partition_ = std::make_unique<InlinePartition>(product_);
        WNDCLASSEX mainClass;
        mainClass.lpfnWndProc = &RecordingMainProc;
        mainClass.lpszClassName = "MenuBarTestMain";
        EXPECT_TRUE(Platform::RegisterClassEx(mainClass));
        main_ = Platform::CreateWindowEx(0, "MenuBarTestMain", "main", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                         nullptr, nullptr);
        DPMainWindow::Set(main_);
    }
    ~DPMenuBarTest() override
    {
        // Users go before what they use: the button was given a plain pointer to the partition
        // double, and the double a plain pointer to the product that the application owns.
        bar_.reset();
        partition_.reset();
        app_->Exit();
    }

    static void LayArt()
    {
        const auto folder = Platform::MapWindowsPath("C:\\Program Files\\Vistrel\\ui\\common\\img");
        ASSERT_TRUE(folder);
        std::filesystem::create_directories(*folder);
        // copy_file throws when the destination exists, so a second LayArt() within one test would
        // fail here.
        std::filesystem::copy_file(std::filesystem::path(PARTITION_ART_DIR) / DPMenuBar::IconFile,
                                   *folder / DPMenuBar::IconFile);
    }

    // A started button and its message window.
    HWND Start()
    {
        // On reassignment the new button is constructed before the old one is released. A test
        // that starts again resets bar_ first, so that the two do not overlap.
        bar_ = std::make_shared<DPMenuBar>(partition_.get());
        bar_->Start();
        return MessageWindow();
    }

    static HWND MessageWindow()
    {
        return Platform::FindWindowEx(HWND_MESSAGE, nullptr, DPMenuBar::ClassName, std::nullopt);
    }

    static LRESULT Attach(HWND messageWindow, HWND target)
    {
        // The target's handle travels in wParam. The answer is 1 when a button was made, and 0 for
        // the target it already has or when the DPMenuBar object is gone.
        return Platform::SendMessage(messageWindow, DPMenuBar::AttachMessage, reinterpret_cast<WPARAM>(target), 0);
    }

    static void Pump()
    {
        MSG message;
        while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            Platform::DispatchMessage(&message);
        }
    }

    static std::vector<std::string> Texts(const std::vector<Platform::MenuItem>& items)
    {
        std::vector<std::string> texts;
        for (const auto& item : items) {
            texts.push_back(item.text);
        }
        return texts;
    }

    static std::uint64_t Bits(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

    std::unique_ptr<App> app_;
    Product* product_ = nullptr;
    std::unique_ptr<InlinePartition> partition_;
    std::shared_ptr<DPMenuBar> bar_;
    HWND main_ = nullptr;
};

TEST_F(DPMenuBarTest, StartMakesOneMessageWindowWithTheIconOnce)
{
    LayArt();
    HWND messageWindow = Start();
    ASSERT_NE(messageWindow, nullptr);
    EXPECT_EQ(Platform::GetWindowText(messageWindow), "");
    EXPECT_NE(bar_->Icon(), nullptr);
    EXPECT_EQ(bar_->Window(), nullptr);
    EXPECT_EQ(bar_->Target(), nullptr);
    EXPECT_EQ(DPMenuBar::Current(), bar_);

    // A second Start() asks for no further job, and the search that continues behind the first
    // window finds no other.
    bar_->Start();
    EXPECT_EQ(partition_->jobs, 1);
    EXPECT_EQ(Platform::FindWindowEx(HWND_MESSAGE, messageWindow, DPMenuBar::ClassName, std::nullopt), nullptr);
}

TEST_F(DPMenuBarTest, AMissingWorkTokenIsTracedInsteadOfThrown)
{
    partition_->giveToken = false;
    bar_ = std::make_shared<DPMenuBar>(partition_.get());
    EXPECT_NO_THROW(bar_->Start());
    EXPECT_EQ(MessageWindow(), nullptr);
    // Nor does a missing partition plug-in.
    auto orphan = std::make_shared<DPMenuBar>(nullptr);
    EXPECT_NO_THROW(orphan->Start());
}

TEST_F(DPMenuBarTest, AttachingTwiceMakesOneButtonAndAnotherWindowReplacesIt)
{
    HWND messageWindow = Start();
    ASSERT_NE(messageWindow, nullptr);
    EXPECT_EQ(Attach(messageWindow, notepad_), 1);
    HWND first = bar_->Window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bar_->Target(), notepad_);
    EXPECT_EQ(Platform::GetClassName(first), DPMenuBar::ClassName);
    EXPECT_EQ(Platform::GetWindowText(first), "DP_MenuBar_Window");
    EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(first, GWL_EXSTYLE)), DPMenuBar::OwnedExStyle);
    EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(first, GWL_STYLE)) & DPMenuBar::ButtonStyle,
              DPMenuBar::ButtonStyle);
    EXPECT_EQ(Platform::GetParent(first), notepad_);

    EXPECT_EQ(Attach(messageWindow, notepad_), 0);
    EXPECT_EQ(bar_->Window(), first);
    EXPECT_TRUE(Platform::IsWindow(first));

    // A new target gets a fresh button with that target as parent. The old handle is dead
    // afterwards, so a value of Window() must not be kept across an attach.
    EXPECT_EQ(Attach(messageWindow, dialog_), 1);
    EXPECT_FALSE(Platform::IsWindow(first));
    EXPECT_NE(bar_->Window(), nullptr);
    EXPECT_EQ(Platform::GetParent(bar_->Window()), dialog_);
    EXPECT_EQ(bar_->Target(), dialog_);
}

TEST_F(DPMenuBarTest, DesignProgramsGetAFreeStandingTopmostButton)
{
    HWND messageWindow = Start();
    HWND cad = AddLater("AfxFrame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, PartitionTests::kNotepadId);
    // The title decides the kind of button, so it has to be in place before Attach(). It is
    // written into the desktop's record, found by comparing handles as numbers.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
        for (auto& w : desktop.windows) {
            if (w.handle == Bits(cad)) {
                w.title = "AutoCAD 2024 - Drawing1.dwg";
            }
        }
    }));
    ASSERT_EQ(Platform::GetWindowText(cad), "AutoCAD 2024 - Drawing1.dwg");
    EXPECT_EQ(Attach(messageWindow, cad), 1);
    HWND button = bar_->Window();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(button, GWL_EXSTYLE)), DPMenuBar::FreeExStyle);
    EXPECT_EQ(Platform::GetParent(button), nullptr);
}

TEST_F(DPMenuBarTest, ALeftClickOpensTheSendToPanelForTheTarget)
{
    HWND messageWindow = Start();
    ASSERT_EQ(Attach(messageWindow, notepad_), 1);
    PartitionMessageQueue::TakeAll();
    EXPECT_EQ(Platform::SendMessage(bar_->Window(), WM_LBUTTONDOWN, 0, 0), 0);
    // Opening carries the target's handle and 1; the right-click test expects 0 and 0 for closing.
    EXPECT_EQ(PartitionMessageQueue::TakeAll(),
              (std::vector<PartitionMessage>{{DP_MSG_SEND_TO_PANEL, Bits(notepad_), 1, 0}}));
}

TEST_F(DPMenuBarTest, ARightClickClosesThePanelAndShowsTheLayoutMenuWhoseCommandsReachTheMainWindow)
{
    HWND messageWindow = Start();
    ASSERT_EQ(Attach(messageWindow, notepad_), 1);
    PartitionMessageQueue::TakeAll();
    // The simulated menu has no user, so the choice must be waiting before the click opens it.
    Platform::ScriptMenuChoice(DPMenu::ExitCommand);
    ASSERT_TRUE(Platform::SetCursorPos(700, 120));
    EXPECT_EQ(Platform::SendMessage(bar_->Window(), WM_RBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_SEND_TO_PANEL, 0, 0, 0}}));
    EXPECT_EQ(Texts(Platform::LastShownMenu()), (std::vector<std::string>{"Find Windows", "Exit"}));
    const Platform::ShownMenuPlace place = Platform::LastShownMenuPlace();
    EXPECT_EQ(place.flags, TPM_RIGHTALIGN);
    EXPECT_EQ(place.at.x, 700);
    EXPECT_EQ(place.at.y, 120);
    EXPECT_EQ(place.owner, bar_->Window());
    // The button owns the menu, so the choice comes to it first, and main_ records the command
    // because the button passes it on. Without running the queue it would not have arrived yet.
    Pump();
    EXPECT_EQ(g_commands, (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, DPMenu::ExitCommand}}));

    // A second menu replaces the first, which is destroyed.
    HMENU first = DPMenu::CurrentMenu();
    Platform::ScriptMenuChoice(std::nullopt);
    (void)Platform::SendMessage(bar_->Window(), WM_RBUTTONDOWN, 0, 0);
    EXPECT_NE(DPMenu::CurrentMenu(), first);
    EXPECT_FALSE(Platform::IsMenu(first));
}

TEST_F(DPMenuBarTest, APictureInPictureTargetGetsTheMenuAboveTheCursor)
{
    HWND messageWindow = Start();
    HWND pip = AddLater(DPMenuBar::PictureInPictureClass, WS_POPUP | WS_VISIBLE, PartitionTests::kNotepadId);
    ASSERT_EQ(Attach(messageWindow, pip), 1);
    (void)Platform::SendMessage(bar_->Window(), WM_RBUTTONDOWN, 0, 0);
    // Bottom alignment puts the menu's lower edge at the cursor. The flags are compared whole, so
    // the TPM_RIGHTALIGN seen with notepad_ must be absent.
    EXPECT_EQ(Platform::LastShownMenuPlace().flags, TPM_BOTTOMALIGN);
}

TEST_F(DPMenuBarTest, MenuLoopMessagesAreAnsweredAndWithoutAButtonNothingAttaches)
{
    HWND messageWindow = Start();
    EXPECT_EQ(Platform::SendMessage(messageWindow, WM_ENTERMENULOOP, 0, 0), 0);
    EXPECT_EQ(Platform::SendMessage(messageWindow, WM_EXITMENULOOP, 0, 0), 0);
    // Drops the last reference, as Current() does not keep the object alive. An attach arriving
    // after this is answered 0 and makes no button.
    bar_.reset();
    EXPECT_EQ(DPMenuBar::Current(), nullptr);
    EXPECT_EQ(Attach(messageWindow, notepad_), 0);
}

TEST_F(DPMenuBarTest, TheIconIsStretchedOverTheButtonAndAMissingOneLeavesItBlank)
{
    auto paintedAt = [&](int size) {
        HWND messageWindow = MessageWindow();
        // The same target twice would be answered 0, so the helper picks the one not in use. A
        // fresh DPMenuBar has a null target and therefore gets notepad_.
        EXPECT_EQ(Attach(messageWindow, bar_->Target() == notepad_ ? dialog_ : notepad_), 1);
        EXPECT_TRUE(Platform::SetWindowPos(bar_->Window(), nullptr, 0, 0, size, size, SWP_NOZORDER | SWP_SHOWWINDOW));
        Pump();
        return Platform::CopyWindowSurface(bar_->Window());
    };
    const auto white = 0xFFFFFFFFu;
    auto at = [](const Platform::GdiPixels& pixels, int x, int y) {
        // Rows follow one another: in a picture 64 wide, the point (58, 50) is index 50 * 64 + 58
        // = 3258.
        return pixels.argb[static_cast<std::size_t>(y * pixels.width + x)];
    };

    Start();
    const auto blank = paintedAt(64);
    ASSERT_TRUE(blank);
    EXPECT_EQ(at(*blank, 58, 50), white);

    LayArt();
    // The first button started without the picture. A new one is started now that the file is in
    // place, and its Icon() is set.
    bar_.reset();
    Start();
    ASSERT_NE(bar_->Icon(), nullptr);
    const auto painted = paintedAt(64);
    ASSERT_TRUE(painted);
    ASSERT_EQ(painted->width, 64);
    // The 32-pixel icon's frame reaches x 60 and y 56 at twice its size;
    // its transparent corners show the class background.
    EXPECT_NE(at(*painted, 58, 50), white);
    EXPECT_EQ(at(*painted, 1, 1), white);
    EXPECT_EQ(at(*painted, 62, 62), white);
}

TEST_F(DPMenuBarTest, TheWindowTrackerBuildsAndStartsTheButton)
{
    // The tracker, not bar_, keeps this button alive. As a local it is destroyed before the
    // fixture frees the partition double it was given.
    auto tracker = std::make_unique<WindowsMgr>(nullptr, partition_.get(), nullptr);
    EXPECT_NE(DPMenuBar::Current(), nullptr);
    EXPECT_NE(MessageWindow(), nullptr);
}

} // namespace
} // namespace Lumira
