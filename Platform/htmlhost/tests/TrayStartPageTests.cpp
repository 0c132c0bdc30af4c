#include "Platform/htmlhost/TrayStartPage.h"

#include "Platform/core/Base64.h"
#include "Platform/desktop/Menus.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Platform {
namespace {

class TrayStartPageTest : public Testing::PlatformTest {};

TEST_F(TrayStartPageTest, TheMenuCarriesPicturesAndMarksAsStraightRgba)
{
    // Half-transparent red (premultiplied 0x80800000) beside opaque blue.
    HBITMAP picture = CreateBitmapFromPixels({2, 1, {0x80800000u, 0xFF0000FFu}});
    HBITMAP check = CreateBitmapFromPixels({1, 1, {0xFF00FF00u}});
    ASSERT_NE(picture, nullptr);
    HMENU menu = CreatePopupMenu();
    HMENU layouts = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(layouts, MF_CHECKED, 13348, picture));
    ASSERT_TRUE(SetMenuItemBitmaps(layouts, 0, MF_BYPOSITION, nullptr, check));
    ASSERT_TRUE(AppendMenu(layouts, 0, 13349, HBITMAP{}));
    ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(layouts), "Screen Layouts"));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 3247, "Exit"));
    ASSERT_TRUE(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr) == 0);

    const auto shown = nlohmann::json::parse(*HandleTrayCall("tray.menu", {}));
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
    DestroyMenu(menu);
    DeleteObject(picture);
    DeleteObject(check);
}

} // namespace
} // namespace Platform
