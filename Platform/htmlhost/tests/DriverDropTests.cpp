/*
 * Checks the dropping of a file by path, first through a direct call to DropFile and then through
 * a driver command sent from another thread. The target accepts a drop only inside a small area,
 * so a drop succeeds only if the search finds that area. Answers come back as text beginning with
 * "ok" or "error", and the target's own records confirm whether a drop took place.
 */
#include "Platform/htmlhost/DriverDrop.h"

#include "Platform/desktop/DriverCommands.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/htmlhost/DragDrop.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace Platform {
namespace {

// Shows the link effect only inside its area, as a page's drop area does.
class AreaTarget final : public IDropTarget {
public:
    HRESULT QueryInterface(const GUID&, void** object) noexcept override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() noexcept override { return ++references; }
    ULONG Release() noexcept override { return --references; }
    HRESULT DragEnter(const DataObject* data, DWORD, POINTL, DWORD*) override
    {
        // Cleared on each enter, so the names are those of the latest drag, even one that ended
        // without a drop.
        names.clear();
        for (const auto& item : data->items) {
            names.push_back(item.displayName);
        }
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* effect) override
    {
        *effect = Inside(point) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const DataObject*, DWORD, POINTL point, DWORD*) override
    {
        drops.push_back(point);
        return S_OK;
    }
    // All four edges count as inside: the area below takes x from 300 to 320 and y from 500 to
    // 510.
    bool Inside(POINTL p) const { return p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom; }

    // The fixture's window covers only 100 by 100 from the origin, so this area lies wholly
    // outside it.
    RECT area{300, 500, 320, 510};
    ULONG references = 0;
    std::vector<std::string> names;
    std::vector<POINTL> drops;
};

class DriverDropTest : public Testing::PlatformTest {
protected:
    DriverDropTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &DefWindowProc;
        windowClass.lpszClassName = "DriverDropTestWindow";
        static_cast<void>(RegisterClassEx(windowClass));
        window = CreateWindowEx(0, "DriverDropTestWindow", "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
        // The tests name this file C:\Apps\x.exe; drive_c under the test's root stands for drive
        // C.
        std::filesystem::create_directories(Root() / "drive_c" / "Apps");
        std::ofstream(Root() / "drive_c" / "Apps" / "x.exe") << "program";
    }
    ~DriverDropTest() override
    {
        (void)RevokeDragDrop(window);
        DestroyWindow(window);
    }

    HWND window = nullptr;
    AreaTarget target;
};

TEST_F(DriverDropTest, TheFileIsDroppedWhereTheTargetShowsAnEffectEvenPastTheWindow)
{
    EXPECT_EQ(DriverDrop::DropFile("C:\\Apps\\x.exe"), "error no drop area") << "no target yet";
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    EXPECT_EQ(DriverDrop::DropFile("C:\\Apps\\missing.exe"), "error no such file");
    EXPECT_TRUE(target.drops.empty());

    const std::string answer = DriverDrop::DropFile("C:\\Apps\\x.exe");
    // rfind with position 0 matches only at the start, which makes this a prefix test; the digits
    // after 0x may vary.
    EXPECT_EQ(answer.rfind("ok dropped 0x", 0), 0u) << answer;
    ASSERT_EQ(target.drops.size(), 1u);
    EXPECT_TRUE(target.Inside(target.drops.front()));
    EXPECT_EQ(target.names, (std::vector<std::string>{"x.exe"}));

    target.area = RECT{5000, 5000, 5001, 5001};
    EXPECT_EQ(DriverDrop::DropFile("C:\\Apps\\x.exe"), "error no drop area");
    EXPECT_EQ(target.drops.size(), 1u) << "no drop without an effect";
}

TEST_F(DriverDropTest, TheDriversDropRunsOnTheInstallingThread)
{
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    {
        DriverDrop drop;
        ASSERT_TRUE(drop.Install());
        // `answer` is declared after `drop` and is destroyed first. The destructor of an async
        // future waits for its task, so the command is over before the driver's drop is
        // uninstalled.
        auto answer = std::async(std::launch::async, [] {
            return DesktopDriver::RunLine({"drop C:\\Apps\\x.exe", false}, {});
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The drop runs on this thread, so it has to keep dispatching messages while the other one
        // waits for its answer. Blocking on the future here would leave the drop undone. The
        // deadline turns a lost answer into a failure.
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            MSG message;
            while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&message);
            }
            std::this_thread::yield();
        }
        ASSERT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        EXPECT_EQ(answer.get().rfind("ok dropped", 0), 0u);
        EXPECT_EQ(target.drops.size(), 1u);
    }
    // The window's target is still registered here, so the error comes from the missing driver
    // hook and not from the window.
    EXPECT_EQ(DesktopDriver::RunLine({"drop C:\\Apps\\x.exe", false}, {}), "error no drop target")
        << "uninstalled with its owner";
}

} // namespace
} // namespace Platform
