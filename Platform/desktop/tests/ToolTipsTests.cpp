/*
 * Drives a tooltip control by messages, as a toolbar would, and reads back the tools it recorded.
 * The fixture makes an owner window and a tooltip owned by it; its helpers fill a tool record and
 * send it to the control. Tools are kept in the order they were added and disappear with the
 * control.
 */
#include "Platform/desktop/ToolTips.h"

#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

using namespace DesktopTests;

class ToolTipsTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("ToolbarOwner"), 0);
        owner_ = CreateTestWindow("ToolbarOwner", nullptr, WS_POPUP);
        // The system's class: no RegisterClassEx of our own before it.
        tooltip_ = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(tooltip_, nullptr);
    }

    BOOL Add(UINT_PTR id, RECT rect, const char16_t* text, UINT size = TTTOOLINFOW_V1_SIZE)
    {
        // The record wants a pointer to writable text, so the text is copied. SendMessage returns
        // after the control has handled the record, so the copy lives long enough.
        std::u16string copy = text ? text : u"";
        TOOLINFOW info;
        info.cbSize = size;
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = owner_;
        info.uId = id;
        info.rect = rect;
        // Null text asks for the callback form: the control records that the owner supplies the
        // text.
        info.lpszText = text ? copy.data() : LPSTR_TEXTCALLBACKW;
        return static_cast<BOOL>(SendMessage(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    }
    void Delete(UINT_PTR id)
    {
        TOOLINFOW info;
        info.cbSize = TTTOOLINFOW_V1_SIZE;
        // The owner window and the id together name the tool to delete; text and rectangle are not
        // needed.
        info.hwnd = owner_;
        info.uId = id;
        SendMessage(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }

    HWND owner_ = nullptr;
    HWND tooltip_ = nullptr;
};

TEST_F(ToolTipsTest, ToolsAddedAndDeletedAreRecordedWithTheirTextAndRectangle)
{
    ASSERT_TRUE(Add(0, RECT{216, 17, 276, 77}, u"Click to select and highlight the line."));
    ASSERT_TRUE(Add(1, RECT{146, 17, 206, 77}, u"Click to Undo the last action."));
    ASSERT_TRUE(Add(2, RECT{10, 17, 70, 77}, nullptr));
    EXPECT_EQ(SendMessage(tooltip_, TTM_GETTOOLCOUNT, 0, 0), 3);

    // Replacing a tool: deleted first, added again.
    Delete(1);
    // The tool added again goes to the end of the list, so id 1 is now at index 2 and the callback
    // tool has moved up to index 1.
    ASSERT_TRUE(Add(1, RECT{146, 17, 206, 77}, u"Undo."));
    SendMessage(tooltip_, TTM_ACTIVATE, TRUE, 0);

    const auto tools = ToolTipTools(tooltip_);
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].text, "Click to select and highlight the line.");
    EXPECT_EQ(tools[0].rect, (RECT{216, 17, 276, 77}));
    EXPECT_EQ(tools[0].window, owner_);
    EXPECT_EQ(tools[0].flags, TTF_SUBCLASS);
    EXPECT_TRUE(tools[1].textCallback);
    EXPECT_EQ(tools[2].id, 1u);
    EXPECT_EQ(tools[2].text, "Undo.");
    EXPECT_TRUE(IsToolTipActive(tooltip_));
    SendMessage(tooltip_, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(IsToolTipActive(tooltip_));
}

TEST_F(ToolTipsTest, ARecordTooSmallIsRefusedAndADestroyedControlHasNoTools)
{
    // cbSize tells the control how much of the record is there. Eight bytes less than the V1 size
    // is refused, and the tool count of 1 further down shows that nothing was stored.
    EXPECT_FALSE(Add(0, RECT{}, u"short", TTTOOLINFOW_V1_SIZE - 8));
    EXPECT_EQ(SendMessage(tooltip_, TTM_ADDTOOLW, 0, 0), FALSE) << "no record at all";
    ASSERT_TRUE(Add(0, RECT{}, u"kept"));
    EXPECT_EQ(ToolTipTools(tooltip_).size(), 1u);
    ASSERT_TRUE(DestroyWindow(owner_)) << "the control is owned, so it goes too";
    EXPECT_FALSE(IsWindow(tooltip_));
    EXPECT_TRUE(ToolTipTools(tooltip_).empty());
}

} // namespace
} // namespace Platform
