/*
 * Builds a small menu tree for each test and looks at it from two sides: MenuItems gives a list of
 * the stored items, and the Windows-style menu calls read and change them. Items are named by
 * command, which is searched for through popups as well, or by position, which counts only within
 * the menu passed in. A change made through one side is checked through the other, and MenuItems
 * is called again after a change.
 */
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/core/LastError.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

// The handle points to no picture; the tests only compare it, so distinct numbers are enough.
HBITMAP Bitmap(std::uintptr_t value) { return reinterpret_cast<HBITMAP>(value); }

// A menu of a text item, a picture item and a popup holding item 20.
class MenuItemTest : public Testing::PlatformTest {
protected:
    // Both menus already exist here, since member initializers run before the constructor body.
    // The checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    MenuItemTest()
    {
        EXPECT_TRUE(AppendMenu(menu_, MF_STRING, 10, "Find Windows"));
        EXPECT_TRUE(AppendMenu(menu_, MF_CHECKED, 11, Bitmap(0xB1)));
        EXPECT_TRUE(AppendMenu(sub_, MF_STRING, 20, "Untitled - Notepad"));
        // The popup's handle goes in the argument that otherwise carries the command, and the item
        // takes position 2 of the menu.
        EXPECT_TRUE(AppendMenu(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "Screen Layouts"));
    }
    HMENU menu_ = CreatePopupMenu();
    HMENU sub_ = CreatePopupMenu();
};

TEST_F(MenuItemTest, APictureItemKeepsItsBitmapAndTheTreeShowsIt)
{
    const auto items = MenuItems(menu_);
    ASSERT_EQ(items.size(), 3u);
    // The append passed only MF_CHECKED; MF_BITMAP comes from handing over a bitmap in place of a
    // text.
    EXPECT_EQ(items[1].flags, MF_CHECKED | MF_BITMAP);
    EXPECT_EQ(items[1].bitmap, Bitmap(0xB1));
    EXPECT_EQ(items[1].text, "");
    EXPECT_EQ(items[0].bitmap, nullptr);
    MENUITEMINFOW info;
    info.fMask = MIIM_BITMAP | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoW(menu_, 11, FALSE, &info));
    EXPECT_EQ(info.hbmpItem, Bitmap(0xB1));
    EXPECT_EQ(info.fState, MFS_CHECKED);
}

TEST_F(MenuItemTest, ItemsAreFoundByCommandThroughSubMenusAndByPosition)
{
    MENUITEMINFOW data;
    data.fMask = MIIM_DATA;
    data.dwItemData = 0x5150;
    ASSERT_TRUE(SetMenuItemInfoW(menu_, 20, FALSE, data)) << "the command sits in the popup";
    ASSERT_TRUE(SetMenuItemInfoW(menu_, 0, TRUE, data));

    EXPECT_EQ(MenuItems(sub_)[0].data, 0x5150u);
    EXPECT_EQ(MenuItems(menu_)[0].data, 0x5150u);
    EXPECT_EQ(MenuItems(menu_)[1].data, 0u);

    MENUITEMINFOW read;
    read.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(sub_, 0, TRUE, &read));
    EXPECT_EQ(read.dwItemData, 0x5150u);
    // Positions run from 0 to 2 here, so 3 is the first one past the end.
    EXPECT_FALSE(GetMenuItemInfoW(menu_, 3, TRUE, &read));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    EXPECT_FALSE(GetMenuItemInfoW(menu_, 99, FALSE, &read));
    EXPECT_FALSE(GetMenuItemInfoW(reinterpret_cast<HMENU>(std::uintptr_t{0x1}), 0, TRUE, &read));
    EXPECT_FALSE(GetMenuItemInfoW(menu_, 0, TRUE, nullptr));
}

TEST_F(MenuItemTest, OnlyTheMaskedFieldsAreWrittenOrRead)
{
    MENUITEMINFOW change;
    change.fMask = MIIM_CHECKMARKS;
    change.hbmpChecked = Bitmap(0xC1);
    change.hbmpUnchecked = Bitmap(0xC2);
    change.fState = 0; // not in the mask: the item stays checked
    change.dwItemData = 7;
    ASSERT_TRUE(SetMenuItemInfoW(menu_, 11, FALSE, change));
    auto item = MenuItems(menu_)[1];
    EXPECT_EQ(item.checkedBitmap, Bitmap(0xC1));
    EXPECT_EQ(item.uncheckedBitmap, Bitmap(0xC2));
    EXPECT_EQ(item.flags & MF_CHECKED, MF_CHECKED);
    // The 7 in dwItemData was outside the mask too, so the item keeps its initial 0.
    EXPECT_EQ(item.data, 0u);

    // The same record is used again with another mask: fState is still 0 and now counts, while the
    // check bitmaps fall out of the mask and must survive.
    change.fMask = MIIM_STATE;
    ASSERT_TRUE(SetMenuItemInfoW(menu_, 11, FALSE, change));
    item = MenuItems(menu_)[1];
    EXPECT_EQ(item.flags & MF_CHECKED, 0u) << "state 0 unchecks";
    EXPECT_EQ(item.checkedBitmap, Bitmap(0xC1));

    MENUITEMINFOW read;
    read.fMask = MIIM_STATE;
    read.dwItemData = 42;
    ASSERT_TRUE(GetMenuItemInfoW(menu_, 11, FALSE, &read));
    EXPECT_EQ(read.dwItemData, 42u) << "left alone";
}

TEST_F(MenuItemTest, CheckBitmapsGoByPositionOrCommand)
{
    // The unchecked bitmap is passed before the checked one, so 0xCC becomes the checked bitmap
    // and the null the unchecked one.
    ASSERT_TRUE(SetMenuItemBitmaps(menu_, 1, MF_BYPOSITION, nullptr, Bitmap(0xCC)));
    ASSERT_TRUE(SetMenuItemBitmaps(menu_, 20, MF_BYCOMMAND, Bitmap(0xD1), Bitmap(0xD2)));
    EXPECT_EQ(MenuItems(menu_)[1].checkedBitmap, Bitmap(0xCC));
    EXPECT_EQ(MenuItems(menu_)[1].uncheckedBitmap, nullptr);
    EXPECT_EQ(MenuItems(sub_)[0].uncheckedBitmap, Bitmap(0xD1));
    EXPECT_EQ(MenuItems(sub_)[0].checkedBitmap, Bitmap(0xD2));
    EXPECT_FALSE(SetMenuItemBitmaps(menu_, 3, MF_BYPOSITION, nullptr, nullptr));
    EXPECT_FALSE(SetMenuItemBitmaps(menu_, 12, MF_BYCOMMAND, nullptr, nullptr));
}

TEST_F(MenuItemTest, CountsSubMenusAndTexts)
{
    EXPECT_EQ(GetMenuItemCount(menu_), 3);
    // Minus one tells a bad menu from an empty one, whose count would be 0.
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    EXPECT_EQ(GetSubMenu(menu_, 2), sub_);
    EXPECT_EQ(GetSubMenu(menu_, 0), nullptr);
    EXPECT_EQ(GetSubMenu(menu_, 3), nullptr);
    EXPECT_EQ(GetSubMenu(menu_, -1), nullptr);

    std::string text = "old";
    EXPECT_EQ(GetMenuStringW(menu_, 2, &text, 100, MF_BYPOSITION), 14);
    EXPECT_EQ(text, "Screen Layouts");
    EXPECT_EQ(GetMenuStringW(menu_, 20, &text, 9, MF_BYCOMMAND), 8);
    EXPECT_EQ(text, "Untitled") << "at most 8 characters and room for the zero";
    EXPECT_EQ(GetMenuStringW(menu_, 11, &text, 100, MF_BYCOMMAND), 0) << "a picture has no text";
    EXPECT_EQ(GetMenuStringW(menu_, 5, &text, 100, MF_BYPOSITION), 0);
    // The text still held "Untitled" before the last two calls, so a result of 0 must also clear
    // what the caller passed in.
    EXPECT_EQ(text, "");
    EXPECT_EQ(GetMenuStringW(menu_, 0, nullptr, 100, MF_BYPOSITION), 0);
}

TEST_F(MenuItemTest, ACutNeverSplitsACharacter)
{
    HMENU menu = CreatePopupMenu();
    // Each é takes two bytes, so this text is five bytes long but three characters.
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 1, "\xC3\xA9\xC3\xA9x")); // "ééx"
    std::string text;
    // A limit of 2 leaves one character after the terminating zero is counted: the result is 1,
    // and the text holds both bytes of the first é.
    EXPECT_EQ(GetMenuStringW(menu, 0, &text, 2, MF_BYPOSITION), 1);
    EXPECT_EQ(text, "\xC3\xA9");
    EXPECT_EQ(GetMenuStringW(menu, 0, &text, 10, MF_BYPOSITION), 3);
    EXPECT_EQ(text, "\xC3\xA9\xC3\xA9x");
}

} // namespace
} // namespace Platform
