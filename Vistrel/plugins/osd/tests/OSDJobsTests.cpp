/*
 * Checks the two queued jobs of the on-screen-display plug-in against a small recording target:
 * when a job counts as the same as another, what running it calls, and what happens once its
 * owner's link is gone. Jobs hold a weak link to the target, taken from a `WeakLinkOwner` that
 * each test creates, and are run directly with `Execute(nullptr)` instead of through a queue. The
 * last test leaves the jobs aside and converts event arguments there and back.
 */
#include "Vistrel/plugins/osd/OSDDataChangeJob.h"
#include "Vistrel/plugins/osd/OSDSetVcpJob.h"

#include <gtest/gtest.h>

#include <memory>

namespace Lumira {
namespace {

// Takes the plug-in's place and records what a job hands over. The fields start at 0, which the
// tests read as "not called", so the values passed in are nonzero.
struct Target {
    bool Write(std::uint32_t, std::int32_t code, std::int32_t value)
    {
        // Stored before the code is judged, so a refused write leaves a trace too: code 20 with
        // value 41 returns false, yet `written` becomes 41.
        written = value;
        return code == 18;
    }
    void Change(PluginID source, OSDDataEventArgs args)
    {
        changedSource = source;
        changedCurrent = args.current;
    }
    std::int32_t written = 0;
    PluginID changedSource = 0;
    std::int32_t changedCurrent = 0;
};

using Write = OSDSetVcpJob<Target>;
using Change = OSDDataChangeJob<Target>;

// The job gets a link, not the target itself, so `t` has to be alive when the job runs for the
// write to arrive.
std::shared_ptr<Write> MakeWrite(const WeakLinkOwner<Target>& t, std::uint32_t display, std::int32_t code,
                                 std::int32_t value)
{
    return std::make_shared<Write>(&Target::Write, t.Link(), display, code, value);
}

std::shared_ptr<Change> MakeChange(const WeakLinkOwner<Target>& t, PluginID source, std::uint32_t display,
                                   std::int32_t code, std::int32_t current)
{
    // The last argument ends up in `current`, the one value of the arguments that `Target::Change`
    // records.
    return std::make_shared<Change>(&Target::Change, t.Link(), source,
                                    OSDDataEventArgs("vcp", display, code, 0, 100, current));
}

TEST(OSDJobs, AQueuedWriteOrChangeIsTheSameJobOnlyForItsDisplayCodeAndSource)
{
    Target target;
    const WeakLinkOwner<Target> t(&target);
    const struct {
        const char* name;
        std::shared_ptr<ILumiraJob> first;
        std::shared_ptr<ILumiraJob> second;
        bool same;
    } cases[] = {
        {"writes of one code, other values", MakeWrite(t, 1, 18, 40), MakeWrite(t, 1, 18, 60), true},
        {"writes of two codes", MakeWrite(t, 1, 18, 40), MakeWrite(t, 1, 20, 40), false},
        {"writes to two displays", MakeWrite(t, 1, 18, 40), MakeWrite(t, 2, 18, 40), false},
        {"changes of one code, other values", MakeChange(t, 2, 1, 16, 10), MakeChange(t, 2, 1, 16, 90), true},
        {"changes from two sources", MakeChange(t, 2, 1, 16, 10), MakeChange(t, 9, 1, 16, 10), false},
        {"changes of two codes", MakeChange(t, 2, 1, 16, 10), MakeChange(t, 2, 1, 18, 10), false},
        {"a change and a write", MakeChange(t, 2, 1, 18, 10), MakeWrite(t, 1, 18, 10), false},
        {"a write and a change", MakeWrite(t, 1, 18, 10), MakeChange(t, 2, 1, 18, 10), false},
    };
    for (const auto& c : cases) {
        // Both mixed orders are in the table because each job type answers `IsSameJob` itself.
        EXPECT_EQ(c.first->IsSameJob(c.second.get()), c.same) << c.name;
    }
}

TEST(OSDJobs, AWriteAnswersTheWritesResultAndAChangeIsHandedItsCopy)
{
    Target target;
    const WeakLinkOwner<Target> t(&target);
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(MakeWrite(t, 1, 18, 40)->Execute(nullptr)));
    EXPECT_EQ(target.written, 40);
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(MakeWrite(t, 1, 20, 41)->Execute(nullptr)));
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(MakeChange(t, 12, 1, 98, 33)->Execute(nullptr)));
    EXPECT_EQ(target.changedSource, 12u);
    EXPECT_EQ(target.changedCurrent, 33);
}

TEST(OSDJobs, AWriteOrChangeQueuedWhenItsPlugInWentTouchesNothing)
{
    Target target;
    // Held by pointer so that the link's owner can go while `target` stays alive; a call that
    // still got through would show in the fields.
    auto t = std::make_unique<WeakLinkOwner<Target>>(&target);
    const auto write = MakeWrite(*t, 1, 18, 40);
    const auto change = MakeChange(*t, 12, 1, 98, 33);
    t.reset();
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(write->Execute(nullptr)));
    change->Execute(nullptr);
    EXPECT_EQ(target.written, 0);
    EXPECT_EQ(target.changedSource, 0u);
}

TEST(OSDJobs, EventArgumentsConvertByMeaningNotPosition)
{
    // Three different numbers, so a swap shows: this type takes current 40, maximum 100, minimum
    // 5, while the other side has to report 5, 100, 40 as minimum, maximum, current.
    const VcpEventArgs vcp("vcp18", 0x10001, 18, 40, 100, 5);
    const OSDDataEventArgs args = OSDDataEventArgs::From(vcp);
    EXPECT_EQ(std::make_tuple(args.minimum, args.maximum, args.current), std::make_tuple(5, 100, 40));
    const VcpEventArgs back = args.ToVcp();
    EXPECT_EQ(std::make_tuple(back.name, back.current, back.maximum, back.minimum),
              std::make_tuple(std::string("vcp18"), 40, 100, 5));
}

} // namespace
} // namespace Lumira
