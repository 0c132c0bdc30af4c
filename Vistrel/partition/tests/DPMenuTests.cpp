/*
 * Checks the menus that DPMenu builds and the commands that come back from them, on a simulated
 * desktop. A test sets the state of the partition double and the tracker, builds a menu and reads
 * its items back from the platform. Commands then go through the partition window or directly into
 * OnPartitionCommand, and their effect shows in the double's records, in PartitionMessageQueue or
 * in the main window's queue. Window choices are looked up in the current menu, so a menu has to
 * be built before such a command has a target. The closing tests check the layout table and one
 * picture without the fixture.
 */
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/PartitionLayoutIcons.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPMenu.h"
#include "Vistrel/partition/windows/PartitionWindow.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/BmpFile.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {
namespace {

using Platform::MenuItem;

// The order matters: menu items follow it and tests compare by position, so index 0 is type 21 and
// index 4 is type 5.
const std::vector<std::int32_t> VariantTypes{21, 22, 23, 24, 5, 6, 7, 8, 4, 3, 25, 26, 20, 0, 29, 30, 31};

// Every screen is "M" with serial "S".
class Displays : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit Displays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) { Name(); }
    void Name()
    {
        // Holds copies, so the names are changed through Amend() by display id. Fixed names make
        // the menu texts predictable, such as "2 - M".
        std::vector<DisplayInfo> records;
        static_cast<void>(GetAllDisplays(records));
        for (const DisplayInfo& record : records) {
            Amend(record.displayId, [](DisplayInfo& r) {
                r.monitorName = "M";
                r.serial = "S";
            });
        }
    }
};

// Each screen's layout and the windows to list.
class Tracker : public IWindowTracker {
public:
    void SnapToCell(HWND, std::uint32_t, bool) override {}
    void DropOnPanel(HWND) override {}
    void ForgetIfMoved(HWND) override {}
    std::optional<RECT> RestoreRectOf(HWND) const override { return std::nullopt; }
    void RemapSnappedDisplays() override {}
    void ResnapAll(int) override {}
    void RebuildDisplayLabels() override {}
    int GetLayoutType(std::uint32_t display) override
    {
        const auto found = layouts.find(display);
        // A display without an entry gives -1, a value that is not among VariantTypes.
        return found == layouts.end() ? -1 : found->second;
    }
    bool EnumerateTopWindows(std::map<HWND, std::string>& listed) override
    {
        // Replaces whatever the caller passed in. The map sorts by handle, and the window items of
        // the menu come in that same order.
        listed = windows;
        return true;
    }
    std::map<std::uint32_t, int> layouts;
    std::map<HWND, std::string> windows;
};

class Product : public Testing::PluginTestProduct {};

// The application with its main window, the partition plug-in (a double,
// ready and on, offering the variant's layouts), the partition window, the
// menus' pictures in the program's image folder and the executable's strings.
class DPMenuTest : public PartitionTests::PartitionDesktopTest {
protected:
    DPMenuTest()
    {
        Platform::SetExecutableStrings(std::map<UINT, std::string>(ExecutableStrings().begin(), ExecutableStrings().end()));
        LayArt();
        app_ = std::make_unique<App>([this](App& app) {
            auto product = std::make_unique<Product>();
            product->app = &app;
            product->Register(PluginIds::Displays,
                              Testing::MakePluginFactory([](IProduct* owner) { return new Displays(owner); }));
            product->Register(PluginIds::Partition, Testing::MakePluginFactory([](IProduct* owner) {
                                  return new Testing::PartitionDouble(owner);
                              }));
            product_ = product.get();
            return product;
        });
        WNDCLASSEX mainClass;
        mainClass.lpfnWndProc = &Platform::DefWindowProc;
        mainClass.lpszClassName = "MenuTestMain";
        EXPECT_TRUE(Platform::RegisterClassEx(mainClass));
        mainWindow_ = Platform::CreateWindowEx(0, "MenuTestMain", "main", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                               nullptr, nullptr);
        app_->SetMainWindow(mainWindow_);
        app_->Init();
        // Borrowed from the product, which owns it. The plug-in was registered before Init(), so
        // the product can hand it out here, and its layouts and switch are set on that instance.
        partition_ = dynamic_cast<Testing::PartitionDouble*>(product_->GetPlugin(PluginIds::Partition));
        partition_->templateTypes = VariantTypes;
        partition_->on = true;
        // The class must be registered before the window is created. Its procedure takes the
        // WM_COMMAND messages sent by Command(), and without a living window_ no menu is built.
        RegisterPartitionWindowClass(nullptr, product_);
        window_ = Platform::CreateWindowEx(0, DPMainWindow::ClassName, DPMainWindow::WindowName, WS_OVERLAPPEDWINDOW,
                                           0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        DPMainWindow::Set(window_);
        // Screen 1 has layout 5 and screen 2 layout 0; the check marks expected in the tests
        // follow from these values.
        tracker_->layouts = {{1, 5}, {2, 0}};
        SetCurrentWindowTracker(tracker_);
    }
    ~DPMenuTest() override { app_->Exit(); }

    static void LayArt()
    {
        const auto folder = Platform::MapWindowsPath("C:\\Program Files\\Vistrel\\ui\\common\\img");
        ASSERT_TRUE(folder);
        std::filesystem::create_directories(*folder);
        for (const auto& file : std::filesystem::directory_iterator(PARTITION_ART_DIR)) {
            std::filesystem::copy_file(file.path(), *folder / file.path().filename());
        }
    }

    // Sends a command to the partition window as the relay does; its answer.
    LRESULT Command(UINT command) { return Platform::SendMessage(window_, WM_COMMAND, command, 0); }

    static std::pair<int, int> SizeOf(HBITMAP bitmap)
    {
        const auto pixels = Platform::BitmapPixels(bitmap);
        // A bitmap without pixels counts as 0 by 0, so a missing picture fails a size check
        // instead of stopping the test.
        return pixels ? std::pair{pixels->width, pixels->height} : std::pair{0, 0};
    }

    static const MenuItem* Find(const std::vector<MenuItem>& items, std::string_view text)
    {
        for (const MenuItem& item : items) {
            if (item.text == text) {
                return &item;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> Texts(const std::vector<MenuItem>& items)
    {
        std::vector<std::string> texts;
        for (const MenuItem& item : items) {
            texts.push_back(item.text);
        }
        return texts;
    }

    std::vector<MenuItem> TraySection()
    {
        HMENU menu = Platform::CreatePopupMenu();
        // The section is appended in place, and the handle passed in is also the one returned.
        EXPECT_EQ(DPMenu().AppendPartitionSection(menu, DPMenu::TraySection), menu);
        return Platform::MenuItems(menu);
    }

    std::unique_ptr<App> app_;
    Product* product_ = nullptr;
    Testing::PartitionDouble* partition_ = nullptr;
    HWND mainWindow_ = nullptr;
    HWND window_ = nullptr;
    std::shared_ptr<Tracker> tracker_ = std::make_shared<Tracker>();
};

TEST_F(DPMenuTest, TwoScreensGetAPopupEachNamedUpToTheParenthesisWithTheCurrentLayoutChecked)
{
    const auto items = TraySection();
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Find Windows", "Screen Layouts", "Identify Layout",
                                                      "Disable Screen Layouts", ""}));
    EXPECT_EQ(items[2].id, DPMenu::IdentifyCommand);
    EXPECT_EQ(items[3].id, DPMenu::DisableCommand);
    EXPECT_EQ(items[4].flags, MF_SEPARATOR);
    const auto& screens = items[1].subItems;
    // The full name of screen 2 is "2 - M(S)"; the popup's title stops before the parenthesis, so
    // the serial is left out.
    ASSERT_EQ(Texts(screens), (std::vector<std::string>{"1 - M", "2 - M"}));

    const std::map<std::uint32_t, std::int32_t> current{{1, 5}, {2, 0}};
    for (std::uint32_t screen = 1; screen <= 2; ++screen) {
        const auto& layouts = screens[screen - 1].subItems;
        ASSERT_EQ(layouts.size(), VariantTypes.size());
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const MenuItem& item = layouts[i];
            const LayoutIconEntry* row = FindPartitionLayoutIcon(VariantTypes[i]);
            ASSERT_NE(row, nullptr);
            // An item's id is the layout's table command plus 30 for each screen number, so one
            // number names both. Layout 5 has command 13318, which on screen 2 becomes 60 + 13318
            // = 13378.
            EXPECT_EQ(item.id, screen * 30 + row->command) << i;
            EXPECT_EQ(item.flags & MF_BITMAP, MF_BITMAP);
            EXPECT_EQ(SizeOf(item.bitmap), std::pair(32, 32)) << row->offIcon;
            const bool isCurrent = VariantTypes[i] == current.at(screen);
            EXPECT_EQ((item.flags & MF_CHECKED) != 0, isCurrent) << screen << " " << VariantTypes[i];
            EXPECT_EQ(SizeOf(item.checkedBitmap), std::pair(16, 16)) << "check4.png on every item";
        }
    }
}

TEST_F(DPMenuTest, OneScreenHasItsLayoutsDirectlyInScreenLayouts)
{
    Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
    // With the second output detached one screen is left, and the level of popups per screen
    // disappears.
    machine.adapters.front().outputs.back().attachedToDesktop = false;
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    const auto layouts = TraySection()[1].subItems;
    ASSERT_EQ(layouts.size(), VariantTypes.size());
    // The id still carries the screen number: the first item is type 21 with command 13326, so on
    // screen 1 it is 13356.
    EXPECT_EQ(layouts[0].id, 30 + 13326u);
    EXPECT_EQ(layouts[4].flags & MF_CHECKED, MF_CHECKED) << "screen 1's layout 5";
}

TEST_F(DPMenuTest, WithPartitioningOffOnlyEnableAndTheWindowListRemain)
{
    partition_->on = false;
    tracker_->windows = {{notepad_, "Untitled - Notepad"}};
    const auto items = TraySection();
    // The window list does not depend on the switch. The layouts and the identify item do, and the
    // disable item gives way to the enable one.
    ASSERT_EQ(Texts(items), (std::vector<std::string>{"Find Windows", "Enable Screen Layouts", ""}));
    EXPECT_EQ(items[1].id, DPMenu::EnableCommand);
    EXPECT_EQ(Texts(items[0].subItems), (std::vector<std::string>{"Untitled - Notepad"}));
}

TEST_F(DPMenuTest, WithoutThePartitionWindowNoMenuIsBuilt)
{
    Platform::DestroyWindow(window_);
    HMENU menu = Platform::CreatePopupMenu();
    // The caller gets its own menu back, still empty, whereas BuildPopup() has no menu to return
    // and gives null.
    EXPECT_EQ(DPMenu().AppendPartitionSection(menu, DPMenu::TraySection), menu);
    EXPECT_TRUE(Platform::MenuItems(menu).empty());
    EXPECT_EQ(DPMenu().BuildPopup(nullptr), nullptr);
    EXPECT_EQ(DPMenu::CurrentMenu(), nullptr);
}

TEST_F(DPMenuTest, LayoutCommandsPickScreenAndTypeAndOffsetsPastTwoHundredNameNone)
{
    // The offset from 13313 splits by 30 into screen and layout. For 13378 it is 65: screen 2,
    // remainder 5, hence command 13318 and type 5. Screen 0 stands for the current screen. Offsets
    // 210 and 201 lie past 200 and set nothing, 25 has no row in the table, and 13312 lies below
    // the base.
    const struct {
        UINT command;
        std::optional<std::pair<std::uint32_t, std::int32_t>> set;
    } cases[] = {
        {13378, std::pair{2u, 5}},        // screen 2, 13318
        {13313, std::pair{0u, 0}},        // the current screen
        {13337, std::pair{0u, 31}},
        {13313 + 30 + 24, std::pair{1u, 31}},
        {13324, std::pair{0u, 22}},
        {13313 + 7 * 30, std::nullopt},   // screen 7: past 200, and no layout command whole
        {13313 + 6 * 30 + 21, std::nullopt},
        {13313 + 25, std::nullopt},       // no layout has 13338
        {13312, std::nullopt},
    };
    for (const auto& c : cases) {
        // The double adds to this record, so it is emptied to judge each command alone.
        partition_->layoutsSet.clear();
        Command(c.command);
        if (c.set) {
            EXPECT_EQ(partition_->layoutsSet, (std::vector<std::pair<std::uint32_t, std::int32_t>>{*c.set}))
                << c.command;
        } else {
            EXPECT_TRUE(partition_->layoutsSet.empty()) << c.command;
        }
    }
}

TEST_F(DPMenuTest, CommandsReachThePlugInAndTheSwitchesReportNotHandled)
{
    // Starts at 1, so the 0 expected after the first command must have been written by the
    // handler.
    LRESULT result = 1;
    EXPECT_TRUE(OnPartitionCommand(WM_COMMAND, DPMenu::IdentifyCommand, 0, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(partition_->identified, 1);
    EXPECT_TRUE(OnPartitionCommand(WM_COMMAND, DPMenu::CustomiseCommand, 0, result));
    EXPECT_EQ(partition_->shown, (std::vector<std::uint32_t>{0}));
    // Both switches take effect and yet answer false. The return value tells the caller whether
    // the message is finished with, not whether something was done.
    EXPECT_FALSE(OnPartitionCommand(WM_COMMAND, DPMenu::DisableCommand, 0, result));
    EXPECT_FALSE(partition_->on);
    EXPECT_FALSE(OnPartitionCommand(WM_COMMAND, DPMenu::EnableCommand, 0, result));
    EXPECT_TRUE(partition_->on);
    EXPECT_FALSE(OnPartitionCommand(WM_COMMAND, 13600, 0, result));
    // The kind of message counts as well as the number: a timer whose id equals a command is left
    // alone.
    EXPECT_FALSE(OnPartitionCommand(WM_TIMER, DPMenu::IdentifyCommand, 0, result));
    EXPECT_TRUE(OnPartitionCommand(WM_COMMAND, (1u << 16) | DPMenu::IdentifyCommand, 0, result))
        << "the low 16 bits are the command";
    EXPECT_EQ(partition_->identified, 2);
}

TEST_F(DPMenuTest, NothingIsHandledWhileThePlugInIsNotReady)
{
    partition_->ChangeState(IPlugin::Starting);
    LRESULT result = 1;
    EXPECT_FALSE(OnPartitionCommand(WM_COMMAND, DPMenu::IdentifyCommand, 0, result));
    // With the plug-in ready this would set layout 5 on screen 2. The empty record shows that the
    // state also counts for commands arriving through the window.
    Command(13378);
    EXPECT_EQ(partition_->identified, 0);
    EXPECT_TRUE(partition_->layoutsSet.empty());
}

TEST_F(DPMenuTest, ExitPostsTheApplicationsOwnExitToItsMainWindow)
{
    EXPECT_EQ(Command(DPMenu::ExitCommand), 0);
    MSG message;
    // The exit is posted, not sent: Command() has returned and the message still waits in the
    // queue. Its value is ApplicationExitCommand, the number for the main window, in place of the
    // ExitCommand that came in.
    ASSERT_TRUE(Platform::PeekMessage(&message, mainWindow_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.wParam, DPMenu::ApplicationExitCommand);
    EXPECT_NE(GetProduct(), nullptr) << "the shutdown is the main window's to run";
}

TEST_F(DPMenuTest, FindWindowsListsInHandleOrderAndAChoiceBringsThatWindowForward)
{
    tracker_->windows = {{dialog_, "Page Setup"}, {notepad_, "Untitled - Notepad"}};
    HMENU popup = DPMenu().BuildPopup(nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(DPMenu::CurrentMenu(), popup);
    const auto items = Platform::MenuItems(popup);
    ASSERT_EQ(Texts(items), (std::vector<std::string>{"Find Windows", "Exit"}));
    EXPECT_EQ(items[1].id, DPMenu::ExitCommand);
    const auto& windows = items[0].subItems;
    ASSERT_EQ(windows.size(), 2u);
    // Items come in handle order however the map was written, so the test first works out which of
    // the two handles is lower.
    const HWND first = notepad_ < dialog_ ? notepad_ : dialog_;
    const HWND second = first == notepad_ ? dialog_ : notepad_;
    EXPECT_EQ(windows[0].data, reinterpret_cast<ULONG_PTR>(first));
    EXPECT_EQ(windows[0].id, DPMenu::FirstWindowCommand);
    EXPECT_EQ(windows[1].data, reinterpret_cast<ULONG_PTR>(second));
    EXPECT_EQ(windows[1].id, DPMenu::FirstWindowCommand + 1);
    EXPECT_EQ(windows[1].text, Platform::GetWindowText(second));

    PartitionMessageQueue::Reset();
    // The number is FirstWindowCommand plus the position in the list, and it leads to the handle
    // stored with that item of the current menu; position 1 is the higher handle. The window is
    // brought forward through a queued message, not within this call.
    EXPECT_EQ(Command(DPMenu::FirstWindowCommand + 1), 0);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(),
              (std::vector<PartitionMessage>{{DP_MSG_ACTIVATE_WINDOW, reinterpret_cast<std::uintptr_t>(second), 0, 0}}));

    // A command of no listed window, and a current menu without "Find Windows", do nothing.
    LRESULT result = 1;
    EXPECT_TRUE(OnPartitionCommand(WM_COMMAND, DPMenu::FirstWindowCommand + 2, 0, result));
    HMENU other = Platform::CreatePopupMenu();
    partition_->on = false;
    // Makes other the current menu. It has no window list, so the number that named the first
    // window before now finds nothing, though the command still counts as handled.
    static_cast<void>(DPMenu().AppendPartitionSection(other, DPMenu::WithLayouts));
    EXPECT_TRUE(OnPartitionCommand(WM_COMMAND, DPMenu::FirstWindowCommand, 0, result));
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty());
}

TEST_F(DPMenuTest, WindowItemsCarryA16PixelIconAndTheNextListFreesTheLastOnesBitmaps)
{
    tracker_->windows = {{notepad_, "Untitled - Notepad"}, {dialog_, "Page Setup"}};
    // The counts show who frees the bitmaps, which Windows does not destroy along with a menu. Two
    // windows add at least two objects, a second build replaces the first list's at an unchanged
    // total, and ClearMenuBitmaps() returns to this starting count.
    const std::size_t before = Platform::LiveGdiObjectsForTest();
    HMENU popup = DPMenu().BuildPopup(nullptr);
    const auto items = Platform::MenuItems(popup);
    ASSERT_EQ(items[0].subItems.size(), 2u);
    for (const MenuItem& item : items[0].subItems) {
        EXPECT_EQ(SizeOf(item.checkedBitmap), std::pair(16, 16)) << item.text;
        // One bitmap fills both the checked and the unchecked slot, so the icon shows although the
        // item has no check mark. Being shared, it must be freed once, not per slot.
        EXPECT_EQ(item.checkedBitmap, item.uncheckedBitmap);
        EXPECT_EQ(item.flags & MF_CHECKED, 0u);
    }
    const std::size_t listed = Platform::LiveGdiObjectsForTest();
    EXPECT_GE(listed, before + 2);

    static_cast<void>(DPMenu().BuildPopup(nullptr));
    EXPECT_EQ(Platform::LiveGdiObjectsForTest(), listed) << "the first list's bitmaps went";
    ClearMenuBitmaps();
    EXPECT_EQ(Platform::LiveGdiObjectsForTest(), before);

    // Without icons the items are text only.
    HMENU plain = Platform::CreatePopupMenu();
    DPMenu().AppendWindowItems(plain, DPMenu::FirstWindowCommand, false);
    for (const MenuItem& item : Platform::MenuItems(plain)) {
        EXPECT_EQ(item.checkedBitmap, nullptr);
    }
}

TEST_F(DPMenuTest, AWindowsIconIsItsOwnElseItsProcessImagesElseTheApplicationIcon)
{
    const std::string art = "C:\\Program Files\\Vistrel\\ui\\common\\img\\";
    // Sets up one source for each window: notepad_ gets an icon of its own, legacy_ depends on its
    // process image, and orphan_ is given neither and falls back to the application icon. The
    // records must be complete before the popup is built, because the icons are drawn then.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
        for (auto& window : desktop.windows) {
            if (window.handle == Bits(notepad_)) {
                window.icon = art + "deskpart_full_on.ico";
            }
        }
        for (auto& process : desktop.processes) {
            if (process.id == PartitionTests::kUnawareId) {
                process.icon = art + "deskpart_full_off.ico";
            }
        }
    }));
    tracker_->windows = {{notepad_, "Untitled - Notepad"}, {legacy_, "Legacy"}, {orphan_, "Orphan"}};
    const std::size_t icons = Platform::LiveIconsForTest();
    const auto items = Platform::MenuItems(DPMenu().BuildPopup(nullptr))[0].subItems;
    ASSERT_EQ(items.size(), 3u);
    auto centre = [](const MenuItem& item) {
        const auto pixels = Platform::BitmapPixels(item.checkedBitmap);
        // The middle of a 16 by 16 picture is index 8 * 16 + 8 = 136. A missing picture gives 0,
        // which differs from any opaque pixel.
        return pixels ? pixels->argb[8 * 16 + 8] : 0u;
    };
    std::map<HWND, std::uint32_t> seen;
    for (const MenuItem& item : items) {
        seen[reinterpret_cast<HWND>(item.data)] = centre(item);
    }
    // The cells' fills over white: the highlighted one, the light one.
    EXPECT_EQ(seen[notepad_], 0xFF9CCCF0u);
    EXPECT_EQ(seen[legacy_], 0xFFE8E8E8u);
    EXPECT_NE(seen[orphan_], 0u);
    EXPECT_NE(seen[orphan_], seen[notepad_]);
    EXPECT_NE(seen[orphan_], seen[legacy_]);
    EXPECT_EQ(Platform::LiveIconsForTest(), icons) << "the process image's icon is destroyed after drawing";
}

TEST_F(DPMenuTest, ScreenNamesFollowTheScreenLists)
{
    std::string name = "old";
    // The string passed in holds earlier text, and neither answer contains it. A number beyond the
    // two screens gives an empty name.
    EXPECT_EQ(DPMenu().GetScreenMenuName(name, 2), "2 - M(S)");
    EXPECT_EQ(DPMenu().GetScreenMenuName(name, 3), "");
}

TEST_F(DPMenuTest, MissingPicturesGiveItemsWithoutOne)
{
    const auto folder = Platform::MapWindowsPath("C:\\Program Files\\Vistrel\\ui\\common\\img");
    // The fixture has laid the pictures already. Removing them here is early enough because they
    // are read when the menu is built.
    std::filesystem::remove_all(*folder);
    const auto items = TraySection();
    const auto& first = items[1].subItems[0].subItems[0];
    // The flag stays set without a picture, so code that needs to know whether there is one must
    // look at the handle and not at MF_BITMAP.
    EXPECT_EQ(first.flags & MF_BITMAP, MF_BITMAP);
    EXPECT_EQ(first.bitmap, nullptr);
    EXPECT_EQ(first.checkedBitmap, nullptr);
}

TEST_F(DPMenuTest, TheLayoutTableItemsOfferTheCoresRowsAndACustomiseItemPerScreen)
{
    // Layout 9 has no row in this list, so the check mark of screen 1 falls on the customise item.
    // Layout 1 has one at index 1, where screen 2 gets its mark.
    tracker_->layouts = {{1, 9}, {2, 1}};
    HMENU menu = Platform::CreatePopupMenu();
    DPMenu().AppendLayoutTableItems(menu);
    const auto items = Platform::MenuItems(menu);
    ASSERT_EQ(Texts(items), (std::vector<std::string>{"Screen Layouts", "Identify Layout", "Disable Screen Layouts"}));
    for (std::uint32_t screen = 1; screen <= 2; ++screen) {
        const auto& layouts = items[0].subItems[screen - 1].subItems;
        ASSERT_EQ(layouts.size(), 21u) << "20 rows without 9 and 10, then the customise item";
        // Layout ids differ by screen, here 13343 and 13373, while the customise item below has
        // the same id under both and so does not tell which screen it was chosen for.
        EXPECT_EQ(layouts[0].id, screen * 30 + 13313);
        EXPECT_EQ(layouts.back().id, DPMenu::CustomiseCommand);
        EXPECT_EQ((layouts.back().flags & MF_CHECKED) != 0, screen == 1);
        EXPECT_EQ((layouts[1].flags & MF_CHECKED) != 0, screen == 2) << "layout 1";
    }
}

TEST(PartitionLayoutIcons, TheFullTableIsTheCoresWithTheTemplatesBeforeTheFactoryDefault)
{
    // The 25 rows are 21 shared with LayoutIconTable, three templates at 21 to 23 and the factory
    // default at 24. The shared part is compared by position, so inserting a row in one table and
    // not in the other breaks the match.
    ASSERT_EQ(PartitionLayoutIcons.size(), 25u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(PartitionLayoutIcons[i].command, LayoutIconTable[i].command) << i;
    }
    EXPECT_EQ(PartitionLayoutIcons[21].layout, 29);
    EXPECT_EQ(PartitionLayoutIcons[23].offIcon, "deskpart_custom3_off.ico");
    EXPECT_EQ(PartitionLayoutIcons[24].layout, FactoryDefaultLayout);
    // Written out as pairs because commands do not follow the type numbers: 13326 is type 21, but
    // 13327 is type 19. Menu ids are built from these commands by adding 30 per screen, so
    // changing one changes the ids too.
    const std::map<std::uint32_t, std::int32_t> picks{{13313, 0},  {13322, 9},  {13323, 10}, {13324, 22}, {13325, 18},
                                                      {13326, 21}, {13327, 19}, {13328, 20}, {13329, 25}, {13330, 28},
                                                      {13331, 27}, {13332, 26}, {13333, 23}, {13334, 24}, {13335, 29},
                                                      {13336, 30}, {13337, 31}};
    for (const auto& [command, type] : picks) {
        EXPECT_EQ(LayoutTypeOfCommand(command), type) << command;
    }
    EXPECT_EQ(LayoutTypeOfCommand(13338), std::nullopt);
}

// The send-to panel's plain look stretches this picture; the platform's reader takes it.
TEST(PartitionArtTest, ThePanelsPlainPictureIsABitmapTheReaderTakes)
{
    std::ifstream in(std::filesystem::path(PARTITION_ART_DIR) / "deskpart_popup_off.bmp", std::ios::binary);
    // Stream buffer iterators take the raw bytes; formatted reading would skip those that look
    // like white space and spoil the picture data.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto pixels = Platform::DecodeBmpFile(bytes);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 270);
    EXPECT_EQ(pixels->height, 158);
    // Light inside, so that the screen's near-black name reads on it.
    const std::uint32_t centre = pixels->argb[static_cast<std::size_t>(79 * 270 + 135)];
    // The pixel is the middle one, row 79 and column 135, at index 79 * 270 + 135 = 21465. Its top
    // byte is alpha, which must be opaque, and its low byte is blue, which must exceed 192.
    EXPECT_EQ(centre >> 24, 0xFFu);
    EXPECT_GT(centre & 0xFF, 0xC0u);
}

} // namespace
} // namespace Lumira
