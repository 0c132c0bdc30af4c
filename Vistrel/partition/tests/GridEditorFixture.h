// The product's partition plug-in on the two-monitor desktop with its window
// thread, a partition manager over it, the snap toolbar, the laid art and the
// executable's strings, for the toolbar and grid editor tests. Partition
// messages stay queued for the test to read.
#pragma once

#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/CustomGridEditor.h"
#include "Vistrel/partition/windows/DPSCToolBar.h"
#include "Vistrel/partition/windows/PartitionMessagePopup.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/WindowPainting.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira::Testing {

class GridEditorDisplays : public PlugInBase, public MachineDisplays {
public:
    explicit GridEditorDisplays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

// The product line's plug-in with feature bits a test may add before the
// overlay windows are made (at the first opening of the grids).
class EditorPartition : public DPPlugin_Vistrel {
public:
    using DPPlugin_Vistrel::DPPlugin_Vistrel;
    // The window thread calls the override: the threads stop before it goes.
    ~EditorPartition() override { StopBeforeDestruction(); }
    std::uint32_t GetFeatureFlags() override { return DPPlugin_Vistrel::GetFeatureFlags() | extraFlags.load(); }
    std::atomic<std::uint32_t> extraFlags{0};
};

inline constexpr RECT kEditorWork1{0, 0, 1920, 1040};
inline constexpr RECT kEditorWork2{1920, 0, 3840, 1080};
// The quadrants of the first screen's work area (template 29 of the quadrant type).
inline const std::vector<RECT> kQuadrants1{{0, 0, 960, 520}, {0, 521, 960, 1040}, {961, 0, 1920, 520},
                                           {961, 521, 1920, 1040}};

class GridEditorTest : public PartitionTests::PartitionDesktopTest {
protected:
    GridEditorTest()
    {
        DPSync::SetOwnerThreadsForTest(false);
        DPMsgDispatcher::SetHeldForTest(true);
        Platform::SetExecutableStrings(std::map<UINT, std::string>(ExecutableStrings().begin(),
                                                                   ExecutableStrings().end()));
        LayArt();
        product_.postToThreads = true;
        product_.Register(PluginIds::Displays,
                          MakePluginFactory([](IProduct* owner) { return new GridEditorDisplays(owner); }));
        product_.Register(PluginIds::Partition,
                          MakePluginFactory([](IProduct* owner) { return new EditorPartition(owner); }));
        plugin_ = dynamic_cast<EditorPartition*>(product_.GetPlugin(PluginIds::Partition));
        displays_ = dynamic_cast<GridEditorDisplays*>(product_.GetPlugin(PluginIds::Displays));
        EXPECT_NE(plugin_, nullptr);
        EXPECT_NE(displays_, nullptr);
        toolbar_ = DPSCToolBar::CreateToolbar(plugin_, &product_);
        manager_ = std::make_shared<PartitionMgr>(displays_, plugin_);
        SetCurrentPartitionManager(manager_);
        manager_->RefreshDisplayAreas();
        PartitionMessageQueue::TakeAll();
    }
    ~GridEditorTest() override
    {
        DPCustomGrid::Release();
        SetCurrentPartitionManager(nullptr);
        manager_.reset();
        toolbar_.reset();
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
        TestSystemInfo::ResetForTest();
    }

    static void LayArt()
    {
        const auto folder = Platform::MapWindowsPath("C:\\Program Files\\Vistrel\\ui\\common\\img");
        ASSERT_TRUE(folder);
        std::filesystem::create_directories(*folder);
        for (const auto& file : std::filesystem::directory_iterator(PARTITION_ART_DIR)) {
            std::filesystem::copy_file(file.path(), *folder / file.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Everything posted to the window thread so far has run, and what that
    // posted in turn: a message posted behind them to a window of that thread
    // is answered. (Jobs are no barrier: they may run from an earlier wake.)
    void SyncWindowThread()
    {
        if (barrier_ == nullptr) {
            MakeBarrier();
        }
        Barrier& b = TheBarrier();
        for (int round = 0; round < 3; ++round) {
            std::unique_lock lock(b.mutex);
            const int target = b.answered + 1;
            ASSERT_TRUE(Platform::PostMessage(barrier_, WM_APP, 0, 0));
            ASSERT_TRUE(b.changed.wait_for(lock, std::chrono::seconds(10), [&] { return b.answered >= target; }));
        }
    }

    // Customising opened on a screen (0: all) and the editor started.
    void Open(std::uint32_t screen)
    {
        manager_->OpenGrids(screen, true);
        SyncWindowThread();
    }

    HWND Grid(std::uint32_t screen) { return PartitionOverlay::GridWindowOf(screen); }

    // Runs `step` on the plug-in's window thread and waits for it.
    void OnWindowThread(const std::function<void()>& step)
    {
        std::shared_ptr<IWorkToken> token;
        ASSERT_TRUE(plugin_->RunOnWindowThread(
            Delegate(std::make_shared<ActionJob>([&step](ActionJob&, JobResult&, IWorkToken*) { step(); })), &token,
            PostKind::Normal));
        ASSERT_TRUE(token);
        (void)token->Wait(-1);
    }

    // The message popup's lines while it is shown; none while hidden. Read on
    // the window thread, which owns them.
    std::vector<std::string> PopupLines()
    {
        HWND popup = MessagePopup::Window();
        if (popup == nullptr || !Platform::IsWindowVisible(popup)) {
            return {};
        }
        std::vector<std::string> lines;
        OnWindowThread([&lines] { lines = MessagePopup::Lines(); });
        return lines;
    }

    std::shared_ptr<DPCustomGrid> Model() { return EditorModel(plugin_); }

    std::vector<RECT> Cells(std::uint32_t screen)
    {
        std::vector<RECT> cells;
        if (auto model = Model()) {
            EXPECT_TRUE(model->GetCells(screen, cells));
        }
        return cells;
    }

    // The pointer at a screen point, then the message sent to the window.
    LRESULT Pointer(HWND window, UINT message, LONG x, LONG y)
    {
        EXPECT_TRUE(Platform::SetCursorPos(x, y));
        return Platform::SendMessage(window, message, 0, 0);
    }

    void Click(HWND window, LONG x, LONG y)
    {
        Pointer(window, WM_LBUTTONDOWN, x, y);
        Pointer(window, WM_LBUTTONUP, x, y);
    }

    // The grid window painted now; its surface.
    Platform::GdiPixels Painted(HWND window)
    {
        EXPECT_TRUE(Platform::InvalidateRect(window, nullptr, FALSE));
        EXPECT_TRUE(Platform::UpdateWindow(window));
        // The window's thread may have taken the invalid region and be painting
        // it from its own loop; a message sent there returns once that is done.
        Platform::SendMessage(window, WM_NULL, 0, 0);
        const std::optional<Platform::GdiPixels> pixels = Platform::CopyWindowSurface(window);
        EXPECT_TRUE(pixels);
        return pixels.value_or(Platform::GdiPixels{});
    }

    static std::uint32_t Pixel(const Platform::GdiPixels& pixels, int x, int y)
    {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) {
            return 0;
        }
        return pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                           static_cast<std::size_t>(x)];
    }

    std::vector<Platform::DesktopOperation> PostedCommands(HWND window)
    {
        std::vector<Platform::DesktopOperation> found;
        for (const auto& op : Platform::DesktopOperations()) {
            if (op.operation == "PostMessage" && op.message == WM_COMMAND && op.hwnd == window) {
                found.push_back(op);
            }
        }
        return found;
    }

    struct Barrier {
        std::mutex mutex;
        std::condition_variable changed;
        int answered = 0;
    };
    static Barrier& TheBarrier()
    {
        static Barrier barrier;
        return barrier;
    }
    static LRESULT BarrierProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP) {
            Barrier& b = TheBarrier();
            {
                std::lock_guard lock(b.mutex);
                ++b.answered;
            }
            b.changed.notify_all();
            return 0;
        }
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
    void MakeBarrier()
    {
        std::shared_ptr<IWorkToken> token;
        HWND made = nullptr;
        ASSERT_TRUE(plugin_->RunOnWindowThread(
            Delegate(std::make_shared<ActionJob>([&made](ActionJob&, JobResult&, IWorkToken*) {
                WNDCLASSEX windowClass;
                windowClass.lpfnWndProc = &BarrierProcedure;
                windowClass.lpszClassName = "GridEditorTestBarrier";
                (void)Platform::RegisterClassEx(windowClass);
                made = Platform::CreateWindowEx(0, "GridEditorTestBarrier", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                                nullptr, nullptr, nullptr);
            })),
            &token, PostKind::Normal));
        ASSERT_TRUE(token);
        (void)token->Wait(-1);
        ASSERT_NE(made, nullptr);
        barrier_ = made;
    }

    HWND barrier_ = nullptr;
    PluginTestProduct product_;
    EditorPartition* plugin_ = nullptr;
    GridEditorDisplays* displays_ = nullptr;
    std::shared_ptr<DPSCToolBar> toolbar_;
    std::shared_ptr<PartitionMgr> manager_;
};

} // namespace Lumira::Testing
