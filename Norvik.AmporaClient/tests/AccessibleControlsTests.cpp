/*
 * Checks what an automation client such as a screen reader gets from the accessible list and
 * slider. Each test builds a control without showing it, asks the control or its container for an
 * automation peer, and compares the peer's answers with the bound item or the slider's value. Text
 * passes through the peer in both directions in the current culture, and a peer may outlive its
 * control.
 */
#include "Norvik.AmporaClient/Model/MenuList.h"
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleListView.h"
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleSlider.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Culture.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/ObservableVector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Norvik::AmporaClient::UserControlTemplates {
namespace {

using Model::MenuList;
using Platform::Xaml::AutomationPeer;
using Platform::Xaml::PatternInterface;
namespace AutomationProperties = Platform::Xaml::AutomationProperties;

// The header also serves as automation id and name, so one string gives the starting answer of
// both.
std::shared_ptr<MenuList> Entry(int id, const std::string& header)
{
    auto entry = std::make_shared<MenuList>();
    entry->Id(id);
    entry->Header(header);
    entry->AutomationId(header);
    entry->AutomationName(header);
    return entry;
}

using AccessibleControlsTest = Platform::Testing::PlatformTest;

TEST_F(AccessibleControlsTest, ListContainersAreAnnouncedByTheirItemAndFollowItsLaterChanges)
{
    auto menus = std::make_shared<Platform::Xaml::ObservableVector<std::shared_ptr<MenuList>>>(
        std::vector<std::shared_ptr<MenuList>>{Entry(1, "Battery Status"), Entry(2, "Battery Charge Manager")});
    auto list = std::make_shared<AccessibleListView>("MenuListView");
    list->ItemsSource(menus);

    auto first = list->ContainerFromIndex(0);
    // The peer is fetched once and asked again after the item changes, so a name copied at
    // creation would fail the later checks.
    auto peer = first->GetAutomationPeer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->GetName(), "Battery Status");
    EXPECT_EQ(peer->GetAutomationId(), "Battery Status");
    // NaN is XAML's automatic height, so the container has no fixed size.
    EXPECT_TRUE(std::isnan(first->Height()));

    menus->GetAt(0)->AutomationName("My Battery");
    menus->GetAt(0)->AutomationId("myBattery");
    EXPECT_EQ(peer->GetName(), "My Battery");
    EXPECT_EQ(peer->GetAutomationId(), "myBattery");
    EXPECT_EQ(list->ContainerFromIndex(0), first) << "the list was rebuilt";

    // An item added after the first containers exist must be named as well, not only those of the
    // first filling.
    menus->Append(Entry(3, "System Controls"));
    EXPECT_EQ(AutomationProperties::GetName(*list->ContainerFromIndex(2)), "System Controls");
    EXPECT_EQ(AutomationProperties::GetAutomationId(*list->ContainerFromIndex(2)), "System Controls");
}

TEST_F(AccessibleControlsTest, TheSlidersPeerOffersOnlyTheValueAndRangeValuePatterns)
{
    auto slider = std::make_shared<AccessibleSlider>("slider");
    auto peer = slider->GetAutomationPeer();
    ASSERT_TRUE(peer);
    // The peer implements both patterns itself, hence the comparison with its own pointer.
    EXPECT_EQ(peer->GetPattern(PatternInterface::Value), peer.get());
    EXPECT_EQ(peer->GetPattern(PatternInterface::RangeValue), peer.get());
    for (auto other : {PatternInterface::Invoke, PatternInterface::Selection, PatternInterface::Toggle,
                       PatternInterface::SelectionItem, PatternInterface::ExpandCollapse})
        EXPECT_EQ(peer->GetPattern(other), nullptr) << static_cast<int>(other);
    EXPECT_FALSE(peer->IsReadOnly());
}

TEST_F(AccessibleControlsTest, TheSlidersValueReadsAndSetsAsTextInTheCurrentCulture)
{
    // Each row sets `text` on a slider standing at `start`. Text that does not parse leaves the
    // value: "4 5" keeps 10. A number beyond the range is clamped: 250 becomes 100. Under de-DE
    // "12,5" gives 12.5 and reads back with the comma.
    struct Case {
        const char* culture;
        double start;
        const char* text;
        double after;
        const char* reads;
    };
    const Case cases[] = {
        {"en-US", 45, "abc", 45, "45"},   {"en-US", 10, "45", 45, "45"},   {"en-US", 10, "12.5", 12.5, "12.5"},
        {"en-US", 10, "", 10, "10"},      {"en-US", 10, "4 5", 10, "10"},  {"en-US", 10, "250", 100, "100"},
        {"de-DE", 10, "12,5", 12.5, "12,5"}, {"de-DE", 10, "12.5x", 10, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        ASSERT_TRUE(Platform::SetCurrentCulture(c.culture));
        auto slider = std::make_shared<AccessibleSlider>("slider");
        slider->Value(c.start);
        auto peer = slider->GetAutomationPeer();
        peer->SetValue(c.text);
        EXPECT_DOUBLE_EQ(slider->Value(), c.after);
        EXPECT_EQ(peer->Value(), c.reads);
        EXPECT_DOUBLE_EQ(peer->RangeValue(), c.after);
    }
}

TEST_F(AccessibleControlsTest, APeerKeptAfterItsSliderAnswersEmptyAndSetsNothing)
{
    // Declared outside the block so that the peer is still held when the slider's last owner here
    // goes.
    std::shared_ptr<AutomationPeer> peer;
    {
        auto slider = std::make_shared<AccessibleSlider>("slider");
        slider->Value(30);
        peer = slider->GetAutomationPeer();
    }
    EXPECT_EQ(peer->Value(), "");
    // There is no value left to compare: the call only has to return without touching the slider
    // that is gone.
    peer->SetValue("45");
}

} // namespace
} // namespace Norvik::AmporaClient::UserControlTemplates
