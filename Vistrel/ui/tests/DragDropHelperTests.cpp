/*
 * Runs simulated drags over dialogs built from nested windows and checks what reaches the
 * application drop handler. A helper registers itself as the drop target of the innermost window,
 * accepts a drag only inside its area, and passes the dropped entries to a process-wide handler,
 * which here appends them to a shared list. The first tests use the helper directly; the later
 * ones reach it through the page's script commands. Window class, shell items and handler must be
 * set up before the first dialog and drag, which the fixture's constructor does.
 */
#include "Vistrel/appsync/AppSyncDropHandler.h"
#include "Vistrel/ui/AppSyncDragDropHelper.h"
#include "Vistrel/ui/HtmlPresenter.h"

#include "Platform/desktop/ShellItems.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/htmlhost/DragDrop.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumira {
namespace {

// Shared by the three windows of a dialog; the fixture registers it, so a Dialog can be created
// only inside these tests.
constexpr const char* DialogClass = "DropTestDialog";

// What the presets plug-in's handler would have received, drop by drop.
std::vector<std::vector<std::u16string>>& Delivered()
{
    // One list for the whole process, because the handler is a plain function with no object to
    // write to. It has to be cleared between tests, and between cases that count their drops.
    static std::vector<std::vector<std::u16string>> delivered;
    return delivered;
}

// The icons that come with the entries are ignored; the tests compare names only.
void RecordDrop(const std::vector<std::u16string>& entries, const std::map<std::u16string, HICON>&)
{
    Delivered().push_back(entries);
}

// Stands in for the page's browser: scripts succeed without running, and Zoom echoes the
// percentage, answering 100 for 0.
struct DialogGui : IGui {
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string&, const std::vector<std::string>&) override { return true; }
    std::int32_t Zoom(std::int32_t percent) override { return percent == 0 ? 100 : percent; }
    HWND window = nullptr;
};

// A dialog at (100, 100), 400 x 300, holding a browser window that holds
// its document window, as an HTML dialog does.
struct Dialog {
    Dialog()
    {
        gui.window = Platform::CreateWindowEx(0, DialogClass, "page", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr,
                                              nullptr, nullptr);
        browser = Platform::CreateWindowEx(0, DialogClass, "", WS_CHILD, 0, 0, 400, 300, gui.window, nullptr,
                                           nullptr, nullptr);
        document = Platform::CreateWindowEx(0, DialogClass, "", WS_CHILD, 0, 0, 400, 300, browser, nullptr,
                                            nullptr, nullptr);
    }
    // Destroying the top window takes its child windows with it, so the browser and document
    // handles need no call of their own.
    ~Dialog() { Platform::DestroyWindow(gui.window); }
    // A copy would destroy the same window a second time.
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // A screen point at (x, y) from the document window's top-left corner.
    POINT At(LONG x, LONG y) const
    {
        // The position is read at each call, so the point follows a window that has been moved.
        // Right after construction At(5, 5) is the screen point (105, 105).
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(document, &rect));
        return POINT{rect.left + x, rect.top + y};
    }

    DialogGui gui;
    HWND browser = nullptr;
    HWND document = nullptr;
};

// The items share the display name "Product", which is where the text after the comma comes from
// in the entry of a packaged application.
Platform::DataObject Dragged(std::vector<std::string> parsingNames)
{
    Platform::DataObject data;
    for (std::string& name : parsingNames) {
        data.items.push_back({"Product", Platform::ItemIdList{std::move(name)}});
    }
    return data;
}

class DragDropHelperTest : public Platform::Testing::PlatformTest {
protected:
    DragDropHelperTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &Platform::DefWindowProc;
        windowClass.lpszClassName = DialogClass;
        static_cast<void>(Platform::RegisterClassEx(windowClass));
        Platform::InstallShell32Module();
        Platform::RegisterShellApplication("Vendor.Product_pub123!App");
        // A shortcut to an item keeps the item's case.
        const auto folder = Platform::MapWindowsPath("C:\\Links\\x");
        EXPECT_TRUE(folder && Platform::CreateDirectoryChain(folder->parent_path()));
        EXPECT_TRUE(Platform::SaveShellLink("C:\\Links\\Upper.lnk", {"", "", "C:\\Apps\\X.EXE", "", "", ""}));
        Delivered().clear();
        // Replaces the process-wide handler, so a test that sets it to null does not affect the
        // next one.
        SetAppSyncDropHandler(&RecordDrop);
    }
    ~DragDropHelperTest() override { Delivered().clear(); }
};

// The edges belong to the area: with 10 to 200 a drop at (10, 200) counts and one at x = 201 does
// not. Four zeros switch the area off, so not even the point (0, 0) takes a drop.
TEST_F(DragDropHelperTest, ProgramsAndPackagedApplicationsDropInsideTheEnabledAreaOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> dragged;
        RECT area;
        POINT at; // from the document window's corner
        bool shellItems;
        std::vector<std::u16string> delivered; // empty: no effect, nothing dropped
    } cases[] = {
        {"a program in the area", {"C:\\Apps\\x.exe"}, {10, 10, 200, 200}, {10, 200}, true, {u"c:\\apps\\x.exe"}},
        {"a program's name is lower-cased", {"C:\\Apps\\Y.EXE"}, {10, 10, 200, 200}, {50, 50}, true,
         {u"c:\\apps\\y.exe"}},
        {"outside the area", {"C:\\Apps\\x.exe"}, {10, 10, 200, 200}, {201, 50}, true, {}},
        {"the area disabled", {"C:\\Apps\\x.exe"}, {0, 0, 0, 0}, {0, 0}, true, {}},
        {"a shortcut to X.EXE keeps capitals", {"C:\\Links\\Upper.lnk"}, {10, 10, 200, 200}, {50, 50}, true, {}},
        {"a packaged application", {"Vendor.Product_pub123!App"}, {10, 10, 200, 200}, {50, 50}, true,
         {u"Vendor.Product_pub123!App,Product"}},
        {"a document", {"C:\\Docs\\a.txt"}, {10, 10, 200, 200}, {50, 50}, true, {}},
        {"data without shell items", {"C:\\Apps\\x.exe"}, {10, 10, 200, 200}, {50, 50}, false, {}},
    };
    for (const Case& c : cases) {
        Delivered().clear();
        // Declared before the helper, so the helper is destroyed first and gives up its
        // registration while the window still exists.
        Dialog dialog;
        AppSyncDragDropHelper helper;
        // The browser's document window covers the others, so the registration has to go to the
        // innermost child and not to the dialog itself.
        helper.RegisterDropTarget(DragDropHelper::FindInnermostChild(dialog.gui.window));
        ASSERT_EQ(helper.GetWindow(), dialog.document) << c.name;
        helper.SetArea(c.area.left, c.area.top, c.area.right, c.area.bottom);
        Platform::DataObject data = Dragged(c.dragged);
        data.hasShellItems = c.shellItems;
        // The drag enters at the corner, which lies outside the area from 10 to 200, and then
        // moves on. The effect therefore has to be worked out again during the move and not just
        // on entry.
        const Platform::DragOutcome outcome =
            Platform::RunTestDrag(dialog.document, &data, {dialog.At(0, 0), dialog.At(c.at.x, c.at.y)});
        if (c.delivered.empty()) {
            EXPECT_EQ(outcome.lastEffect, Platform::DROPEFFECT_NONE) << c.name;
            EXPECT_TRUE(Delivered().empty()) << c.name;
        } else {
            EXPECT_EQ(outcome.lastEffect, Platform::DROPEFFECT_LINK) << c.name;
            ASSERT_EQ(Delivered().size(), 1U) << c.name;
            EXPECT_EQ(Delivered()[0], c.delivered) << c.name;
        }
        // The helper keeps no entries after the drag, whether it was dropped or refused, so
        // nothing can leak into the next one.
        EXPECT_TRUE(helper.Entries().empty()) << c.name;
    }
}

// One failed registration is covered by a second attempt. With two failures in a row the helper
// gives up and keeps no window.
TEST_F(DragDropHelperTest, RegistrationIsRetriedOnceAndRevokedWithTheHelper)
{
    Dialog dialog;
    {
        // The inner scope ends the helper's life while the dialog lives on, so the check after it
        // sees the revocation.
        AppSyncDragDropHelper helper;
        Platform::FailRegisterDragDropForTest(1);
        helper.RegisterDropTarget(dialog.document);
        EXPECT_EQ(helper.GetWindow(), dialog.document);
        EXPECT_EQ(Platform::RegisteredDropTarget(dialog.document), &helper);
        // A second window takes the registration from the first.
        helper.RegisterDropTarget(dialog.browser);
        EXPECT_EQ(Platform::RegisteredDropTarget(dialog.document), nullptr);
        EXPECT_EQ(Platform::RegisteredDropTarget(dialog.browser), &helper);
    }
    EXPECT_EQ(Platform::RegisteredDropTarget(dialog.browser), nullptr);

    AppSyncDragDropHelper helper;
    Platform::FailRegisterDragDropForTest(2);
    helper.RegisterDropTarget(dialog.document);
    EXPECT_EQ(helper.GetWindow(), nullptr);
    EXPECT_EQ(Platform::RegisteredDropTarget(dialog.document), nullptr);
}

// The drag still counts as dropped when there is no handler; just the delivery is skipped.
TEST_F(DragDropHelperTest, WithoutTheHandlerADropDeliversNothingAndDoesNotFail)
{
    SetAppSyncDropHandler(nullptr);
    Dialog dialog;
    AppSyncDragDropHelper helper;
    helper.RegisterDropTarget(dialog.document);
    helper.SetArea(0, 0, 400, 300);
    const Platform::DataObject data = Dragged({"C:\\Apps\\x.exe"});
    EXPECT_TRUE(Platform::RunTestDrag(dialog.document, &data, {dialog.At(5, 5)}).dropped);
    EXPECT_TRUE(Delivered().empty());
}

class DropPresenterTest : public DragDropHelperTest {
protected:
    // Sends the two commands as the page's script would. The window text is empty or "0" for the
    // dialog's own innermost window, otherwise a window handle written as a decimal number.
    static void Hook(HtmlPresenter& presenter, const std::string& window, const std::string& area)
    {
        presenter.call("this.hook_dragdrop_handler", window);
        presenter.call("this.set_dragdrop_area", area);
    }
};

TEST_F(DropPresenterTest, EachPageDropsOnItsOwnAndOneClosedLeavesTheOtherDropping)
{
    Dialog first;
    Dialog second;
    // Held by pointer so that this page can be closed in mid-test while the second one stays open.
    auto firstPage = std::make_unique<HtmlPresenter>();
    HtmlPresenter secondPage;
    firstPage->Attach(&first.gui);
    secondPage.Attach(&second.gui);
    Hook(*firstPage, "", "0,0,400,300");
    Hook(secondPage, "0", "0,0,400,300");
    EXPECT_EQ(Platform::RegisteredDropTarget(first.document), firstPage->GetDragDropHelper());
    EXPECT_EQ(Platform::RegisteredDropTarget(second.document), secondPage.GetDragDropHelper());

    // Closing a page must revoke its own registration and leave the shared handler in place for
    // the other page.
    firstPage.reset();
    EXPECT_EQ(Platform::RegisteredDropTarget(first.document), nullptr);
    const Platform::DataObject data = Dragged({"C:\\Apps\\x.exe"});
    EXPECT_TRUE(Platform::RunTestDrag(second.document, &data, {second.At(5, 5)}).dropped);
    ASSERT_EQ(Delivered().size(), 1U);
    EXPECT_EQ(Delivered()[0], std::vector<std::u16string>{u"c:\\apps\\x.exe"});
}

// The handle comes from the page as a number, so it is checked against the dialog's own windows. A
// foreign one leaves the helper without a window; the dialog's own browser leads to its document
// window.
TEST_F(DropPresenterTest, APageHooksOnlyWindowsOfItsOwnDialog)
{
    Dialog own;
    Dialog other;
    HtmlPresenter page;
    page.Attach(&own.gui);
    const auto number = [](HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); };
    Hook(page, number(other.browser), "0,0,400,300");
    EXPECT_EQ(page.GetDragDropHelper()->GetWindow(), nullptr);
    EXPECT_EQ(Platform::RegisteredDropTarget(other.document), nullptr);
    Hook(page, number(own.browser), "0,0,400,300");
    EXPECT_EQ(page.GetDragDropHelper()->GetWindow(), own.document);
}

// Scanning stops at the first character that does not fit. In "0,0,400 ,300" the blank before the
// comma ends it after 400, giving the area 0, 0, 400, 0: a drop at y = 0 is taken, one at y = 150
// is not. Blanks before a number and text after the last one do no harm.
TEST_F(DropPresenterTest, TheAreaIsScannedSoTheNumbersAfterTheFirstMismatchStayZero)
{
    Dialog dialog;
    HtmlPresenter page;
    page.Attach(&dialog.gui);
    const struct {
        const char* area;
        POINT at; // from the document window's corner
        bool dropped;
    } cases[] = {
        {" 0, 0, 400, 300", {200, 150}, true},
        {"0,0,400,300px", {200, 150}, true},
        // The bottom stays 0: only the top row takes a drop.
        {"0,0,400 ,300", {200, 150}, false},
        {"0,0,400 ,300", {200, 0}, true},
        {"0,0,400;300", {200, 0}, true},
        // Nothing read: four zeros, no area.
        {"x,0,400,300", {0, 0}, false},
    };
    const Platform::DataObject data = Dragged({"C:\\Apps\\x.exe"});
    // The list is not cleared between cases, so the total also shows that no refused drag was
    // delivered.
    std::size_t drops = 0;
    for (const auto& c : cases) {
        Hook(page, "", c.area);
        EXPECT_EQ(Platform::RunTestDrag(dialog.document, &data, {dialog.At(c.at.x, c.at.y)}).dropped, c.dropped)
            << c.area << " at " << c.at.x << "," << c.at.y;
        drops += c.dropped ? 1 : 0;
    }
    EXPECT_EQ(Delivered().size(), drops);
}

TEST_F(DropPresenterTest, TheAreaFollowsTheZoomHelpersScaleAndFourZerosDisableIt)
{
    Dialog dialog;
    HtmlPresenter page;
    page.Attach(&dialog.gui);
    auto zoom = std::make_unique<HtmlDlgZoomHelper>(&dialog.gui);
    zoom->Init(dialog.gui.window);
    static_cast<void>(zoom->SetDpiZoom(0));
    zoom->SetZoom(150);
    static_cast<void>(zoom->SetWindowPos(nullptr, 100, 100, 200, 100, SWP_NOZORDER));
    double scaleX = 0;
    double scaleY = 0;
    // The scale is read while the test still owns the helper, which is then moved into the page.
    zoom->GetScale(scaleX, scaleY);
    // The scale has to differ clearly from 1 to prove something: above 1.2 the right edge lies at
    // 120 or more, where an unscaled area of 100 would refuse the drop.
    ASSERT_GT(scaleX, 1.2);
    ASSERT_GT(scaleY, 1.2);
    page.SetZoomHelper(std::move(zoom));
    Hook(page, "", "0,0,100,50");

    const Platform::DataObject data = Dragged({"C:\\Apps\\x.exe"});
    // Cut to whole pixels: a scale of 1.5, for instance, would turn 100 and 50 into 150 and 75.
    const auto scaledRight = static_cast<LONG>(100 * scaleX);
    const auto scaledBottom = static_cast<LONG>(50 * scaleY);
    EXPECT_TRUE(Platform::RunTestDrag(dialog.document, &data, {dialog.At(scaledRight, scaledBottom)}).dropped);
    // One pixel past the scaled edge is refused, so the edge itself is the last column that takes
    // a drop.
    EXPECT_FALSE(Platform::RunTestDrag(dialog.document, &data, {dialog.At(scaledRight + 1, 5)}).dropped);
    page.call("this.set_dragdrop_area", "0,0,0,0");
    EXPECT_FALSE(page.GetDragDropHelper()->IsAreaEnabled());
    EXPECT_FALSE(Platform::RunTestDrag(dialog.document, &data, {dialog.At(5, 5)}).dropped);
    // Of the three drags only the one on the scaled corner was delivered.
    EXPECT_EQ(Delivered().size(), 1U);
}

} // namespace
} // namespace Lumira
