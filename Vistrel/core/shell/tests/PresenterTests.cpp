#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

struct RecordingGui : IGui {
    HWND GetHwnd() override { return nullptr; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        calls.push_back(function + "(" + (args.empty() ? std::string() : args[0]) + ")");
        return true;
    }
    // 0 asks for the browser's own zoom, 100 here.
    std::int32_t Zoom(std::int32_t percent) override
    {
        if (percent == 0) {
            return 100;
        }
        zooms.push_back(percent);
        return percent;
    }
    std::vector<std::string> calls;
    std::vector<std::int32_t> zooms;
};

class PresenterTest : public Testing::ShellTest {
protected:
    PresenterTest() : app_([](App& a) { return std::make_unique<Product>(&a); }) { app_.Init(); }
    ~PresenterTest() override { app_.Exit(); }
    App app_;
    RecordingGui gui_;
};

TEST_F(PresenterTest, DdcChangedStaysAPageCookieAndOtherValuesReachThePage)
{
    auto presenter = CreatePresenter(&gui_);
    presenter->Call("this.ddc_changed", "1");
    presenter->Call("osd.brightness", "40");
    std::string value;
    EXPECT_TRUE(presenter->GetCookie("this.ddc_changed", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(gui_.calls, std::vector<std::string>{"jsOnData(osd.brightness)"});
}

TEST_F(PresenterTest, ZoomIsAppliedOnlyFromTwentyToFourHundred)
{
    auto presenter = CreatePresenter(&gui_);
    // As the host does once the page has loaded.
    presenter->GetZoomHelper()->SetDpiZoom(0);
    const struct {
        const char* value;
        bool applied;
    } cases[] = {{"19", false}, {"20", true}, {"400", true}, {"401", false}, {"abc", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(presenter->setData("zoom", c.value), c.applied) << c.value;
    }
    EXPECT_EQ(gui_.zooms, (std::vector<std::int32_t>{20, 400}));
    EXPECT_EQ(presenter->GetZoomHelper()->GetZoom(), 400);
    EXPECT_FALSE(presenter->setData("Zoom", "100"));
}

TEST_F(PresenterTest, AttachingAgainMakesFreshViewModelsAndDdcNamesTheOsdModel)
{
    auto presenter = CreatePresenter(&gui_);
    ViewModelBase* first = presenter->ViewModel("osd");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(presenter->ViewModel("ddc"), first);
    for (const char* name : {"default", "wmibrightness", "volume", "preferences", "display", "appsync", "dp"}) {
        EXPECT_NE(presenter->ViewModel(name), nullptr) << name;
    }
    presenter->Attach(&gui_);
    EXPECT_NE(presenter->ViewModel("osd"), nullptr);
    EXPECT_EQ(presenter->ViewModel("ddc"), presenter->ViewModel("osd"));
}

} // namespace
} // namespace Lumira
