#include "Vistrel/display/tests/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace DisplayTesting {
namespace {

// Answers the pass-through queries with a scripted value and keeps what it was asked.
class QueryDriver : public BusDriver {
public:
    QueryDriver() { version_ = "31.0.101.4502"; }
    DWORD ForwardQuery(DWORD a, DWORD b, DWORD c) override
    {
        queries.emplace_back(a, b, c);
        return answer;
    }
    DWORD ForwardToDriver(CDisplay* display, DWORD a, DWORD b) override
    {
        asked = display;
        // Stored with a third value of 0, so both kinds of query fit one list.
        queries.emplace_back(a, b, 0);
        return answer;
    }
    DWORD answer = 0;
    CDisplay* asked = nullptr;
    std::vector<std::tuple<DWORD, DWORD, DWORD>> queries;
};

class DisplayFieldsTest : public DisplaySdkTest {
protected:
    QueryDriver driver_;
    FakeDisplay display_{kKindNvidia, 0x10001};
};

TEST_F(DisplayFieldsTest, QueriesPassOnlyWhileThePassThroughIsSet)
{
    display_.SetDriver(&driver_);
    driver_.answer = 0x101;
    // The driver would answer 0x101, so 0 here means that it was not asked.
    EXPECT_EQ(display_.ForwardQuery(1, 2, 3), 0u);
    EXPECT_FALSE(display_.ForwardCheck(1, 2, 3));
    EXPECT_TRUE(driver_.queries.empty());

    display_.SetPassThrough(1);
    EXPECT_EQ(display_.ForwardQuery(1, 2, 3), 0x101u);
    EXPECT_TRUE(display_.ForwardCheck(1, 2, 3));
    driver_.answer = 0x100; // only the low byte counts
    EXPECT_FALSE(display_.ForwardCheck(1, 2, 3));
    EXPECT_EQ(driver_.queries.back(), std::make_tuple(DWORD{1}, DWORD{2}, DWORD{3}));

    EXPECT_EQ(display_.ForwardToDriver(4, 5), 0x100u);
    // The display passes itself along, which lets the driver know who is asking.
    EXPECT_EQ(driver_.asked, &display_);
    EXPECT_EQ(driver_.queries.back(), std::make_tuple(DWORD{4}, DWORD{5}, DWORD{0}));

    display_.SetDriver(nullptr);
    EXPECT_EQ(display_.ForwardQuery(1, 2, 3), 0u);
    EXPECT_EQ(display_.ForwardToDriver(4, 5), 0u);
}

TEST_F(DisplayFieldsTest, TheLabelIsTheDriversSecondText)
{
    std::string label = "none";
    EXPECT_FALSE(display_.GetDriverLabel(&label));
    EXPECT_EQ(label, "none");
    display_.SetDriver(&driver_);
    ASSERT_TRUE(display_.GetDriverLabel(&label));
    EXPECT_EQ(label, "31.0.101.4502");
}

TEST_F(DisplayFieldsTest, TraceTextWritesTheTextAsItStandsBelowLevel256)
{
    LogSdkToFile();
    // The percent signs must come out unchanged, so the text may not be used as a format string.
    // Level 255 is the highest that is written; 256 is dropped.
    display_.TraceText("[Caller] 100% of %s done\n", 255, 7);
    display_.TraceText("[Caller] never\n", 256, 7);
    EXPECT_TRUE(SdkLogHas("[Caller] 100% of %s done"));
    EXPECT_FALSE(SdkLogHas("never"));
    StopLoggingSdkToFile();
}

TEST_F(DisplayFieldsTest, AnEmptyUserTextIsNone)
{
    std::string text = "old";
    // Nothing has been set yet, so the call fails and leaves the caller's string as it was.
    EXPECT_FALSE(display_.GetUserText(&text));
    EXPECT_EQ(text, "old");
    ASSERT_TRUE(display_.SetUserText("Desk left"));
    ASSERT_TRUE(display_.GetUserText(&text));
    EXPECT_EQ(text, "Desk left");
}

} // namespace
} // namespace DisplayTesting
