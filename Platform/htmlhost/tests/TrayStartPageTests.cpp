/*
 * Checks the JSON that HandleTrayCall gives a tray program's start page: links, monitors, balloons
 * and the menu. Each test first puts the desktop or machine into a known state through the
 * ordinary window, menu and notification calls, then asks for one method and compares the parsed
 * answer. That state lives outside the fixture object, so the tests release the windows, menus and
 * bitmaps they create.
 */
#include "Platform/htmlhost/TrayStartPage.h"

#include "Platform/core/Base64.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/NotifyIcons.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Platform {
namespace {

class TrayStartPageTest : public Testing::PlatformTest {};

nlohmann::json Answer(const std::string& method, const std::string& token = "")
{
    const auto answer = HandleTrayCall(method, {}, token);
    // A method that gives no answer becomes a JSON null here, so a comparison fails with a
    // readable message instead of reading an absent value.
    return answer ? nlohmann::json::parse(*answer) : nlohmann::json();
}

LRESULT Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(TrayStartPageTest, LinksCarryTheHostsTokenAndOnlyPlainPageNames)
{
    EXPECT_EQ(Answer("tray.links", "abc"), nlohmann::json::array());

    // Two of the five links survive. A name that climbs out of the folder, starts with a dot or
    // brings its own query is dropped, and the token is appended to the rest as their query.
    SetStartPageLinks({{"Monitor", "monitor.html"},
                       {"Up", "../secret.html"},
                       {"Hidden", ".env"},
                       {"Query", "a.html?token=x"},
                       {"Screen layouts", "partition.html"}});
    EXPECT_EQ(Answer("tray.links", "0123abcd"),
              nlohmann::json::parse(R"([{"title":"Monitor","href":"monitor.html?token=0123abcd"},
                                        {"title":"Screen layouts","href":"partition.html?token=0123abcd"}])"));

    SetStartPageLinks({});
    EXPECT_EQ(Answer("tray.links", "0123abcd"), nlohmann::json::array());
}

TEST_F(TrayStartPageTest, MonitorValuesComeFromTheMachineFileNumberedAsThePictures)
{
    SimulatedMachine machine = SimulatedMachine::Default();
    MachineMonitor* external = machine.FindMonitor("external");
    ASSERT_NE(external, nullptr);
    external->ddc.FindControl(0x10)->current = 37;
    external->ddc.FindControl(0xDC)->current = 3;
    // A monitor without an EDID name shows its device name.
    MachineMonitor* panel = machine.FindMonitor("internal");
    ASSERT_NE(panel, nullptr);
    panel->model.clear();
    // The changed machine must be saved before the reset, as the reset makes the next reader load
    // the file again.
    ASSERT_TRUE(machine.Save(MachineFilePath()));
    ResetCurrentMachine();

    const auto monitors = Answer("tray.monitors");
    ASSERT_EQ(monitors.size(), 2u) << monitors;
    // The detached source between them takes no number.
    EXPECT_EQ(monitors[0], nlohmann::json::parse(
                               R"({"number":1,"name":"Generic PnP Monitor","vcp":{"0x10":null,"0x12":null,"0xDC":null}})"));
    EXPECT_EQ(monitors[1]["number"], 2);
    EXPECT_EQ(monitors[1]["name"], "Norvik Q27q");
    // The values 37 and 3 were set above, while 50 comes from the default machine.
    EXPECT_EQ(monitors[1]["vcp"], nlohmann::json::parse(R"({"0x10":37,"0x12":50,"0xDC":3})"));
    // The page pairs pictures with monitors by number, so both lists must have the same length.
    EXPECT_EQ(nlohmann::json::parse(*HandleTrayCall("tray.pictures", {}, "")).size(), monitors.size());
}

TEST_F(TrayStartPageTest, BalloonsAreListedNewestFirstWithTheirIconKind)
{
    EXPECT_EQ(Answer("tray.balloons"), nlohmann::json::array());

    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &Plain;
    windowClass.lpszClassName = "TrayOwner";
    ASSERT_TRUE(RegisterClassEx(windowClass));
    HWND window = CreateWindowEx(0, "TrayOwner", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    NOTIFYICONDATAW data;
    data.hWnd = window;
    data.uID = 7;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, data));
    // The icon was added first without a balloon; each NIM_MODIFY below then shows one on that
    // same icon.
    data.uFlags = NIF_INFO;
    // Six balloons are shown but five are listed, so the oldest, titled "old", falls out. The
    // warning carries an extra flag bit that must not change its icon kind, and its markup must
    // come back as plain text.
    const struct {
        std::u16string title;
        std::u16string text;
        DWORD flags;
    } shown[] = {{u"old", u"first", NIIF_INFO},   {u"a", u"b", NIIF_NONE},
                 {u"Norvik Vistrel", u"<b>HDR</b>", NIIF_WARNING | 0x10}, {u"c", u"d", NIIF_ERROR},
                 {u"e", u"f", NIIF_USER},          {u"g", u"h", NIIF_INFO}};
    for (const auto& balloon : shown) {
        data.szInfoTitle = balloon.title;
        data.szInfo = balloon.text;
        data.dwInfoFlags = balloon.flags;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, data));
    }

    EXPECT_EQ(Answer("tray.balloons"), nlohmann::json::parse(R"([
        {"title":"g","text":"h","icon":"info"},
        {"title":"e","text":"f","icon":"user"},
        {"title":"c","text":"d","icon":"error"},
        {"title":"Norvik Vistrel","text":"<b>HDR</b>","icon":"warning"},
        {"title":"a","text":"b","icon":"none"}])"));
    DestroyWindow(window);
}

TEST_F(TrayStartPageTest, TheMenuCarriesPicturesAndMarksAsStraightRgba)
{
    // Half-transparent red (premultiplied 0x80800000) beside opaque blue.
    HBITMAP picture = CreateBitmapFromPixels({2, 1, {0x80800000u, 0xFF0000FFu}});
    HBITMAP check = CreateBitmapFromPixels({1, 1, {0xFF00FF00u}});
    ASSERT_NE(picture, nullptr);
    HMENU menu = CreatePopupMenu();
    HMENU layouts = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(layouts, MF_CHECKED, 13348, picture));
    // The two bitmaps are for the unchecked and the checked state. The item was added with
    // MF_CHECKED, so the second one is its mark.
    ASSERT_TRUE(SetMenuItemBitmaps(layouts, 0, MF_BYPOSITION, nullptr, check));
    ASSERT_TRUE(AppendMenu(layouts, 0, 13349, HBITMAP{}));
    ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(layouts), "Screen Layouts"));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 3247, "Exit"));
    // With TPM_RETURNCMD the call returns the chosen command, and 0 means that nothing was chosen.
    // It has to come before tray.menu is asked, which reports the menu shown here.
    ASSERT_TRUE(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr) == 0);

    const auto shown = nlohmann::json::parse(*HandleTrayCall("tray.menu", {}, ""));
    const auto& item = shown[0]["items"][0];
    EXPECT_EQ(item["id"], 13348);
    EXPECT_EQ(item["checked"], true);
    ASSERT_TRUE(item["picture"].is_object());
    EXPECT_EQ(item["picture"]["width"], 2);
    EXPECT_EQ(item["picture"]["height"], 1);
    const auto rgba = Base64Decode(item["picture"]["rgba"].get<std::string>());
    ASSERT_TRUE(rgba);
    EXPECT_EQ(*rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 0, 255, 255}));
    EXPECT_EQ(*Base64Decode(item["mark"]["rgba"].get<std::string>()), (std::vector<std::uint8_t>{0, 255, 0, 255}));

    // A picture item whose bitmap is missing, and a text item, draw none.
    EXPECT_TRUE(shown[0]["items"][1]["picture"].is_null());
    EXPECT_TRUE(shown[0]["items"][1]["mark"].is_null());
    EXPECT_TRUE(shown[1]["picture"].is_null());
    EXPECT_EQ(shown[1]["text"], "Exit");
    // Destroying the menu also destroys the submenu attached to it, but not the bitmaps its items
    // refer to, so those are deleted separately and only afterwards.
    DestroyMenu(menu);
    DeleteObject(picture);
    DeleteObject(check);
}

} // namespace
} // namespace Platform
