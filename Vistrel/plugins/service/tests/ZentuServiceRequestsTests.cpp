// The all-in-one requests of the service plug-in and its listener window,
// against the simulated display service.
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/features/ZentuAutoPivotEventArgs.h"
#include "Vistrel/plugins/service/AutoPivotAnswer.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"
#include "Vistrel/plugins/service/ZentuServiceListener.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"

#include "Platform/desktop/Window.h"
#include "Platform/files/ExclusiveFile.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Lumira {
namespace {

using Simulators::DisplayService::GenericPipeService;
using Simulators::DisplayService::SessionKnobs;
using Simulators::DisplayService::SessionPipeService;
using Simulators::DisplayService::TextAnswer;

// What plug-in 13 announced and raised, waited for without sleeping.
class ServiceEvents : public IPluginEvent, public IDataEvent {
public:
    // The listener runs on its own thread, so the announcement is stored under the lock and
    // waiters are woken to test their predicate again.
    void OnPluginState(std::uint32_t id, std::int32_t state) override
    {
        std::lock_guard lock(mutex_);
        states_.emplace_back(id, state);
        changed_.notify_all();
    }
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        std::lock_guard lock(mutex_);
        // Arguments of another type fail the cast and are stored with -1, so a notice without an
        // angle can still be told apart: an auto-pivot of 90 gives 90, a UAC prompt gives -1.
        const auto* pivot = dynamic_cast<const ZentuAutoPivotEventArgs*>(args);
        data_.emplace_back(args->name, pivot != nullptr ? pivot->value : -1);
        changed_.notify_all();
    }
    // Real time: the listener is a thread of its own, and the bound only ends a broken run.
    bool WaitFor(const std::function<bool()>& seen)
    {
        std::unique_lock lock(mutex_);
        // The predicate runs with the lock held and is tested before the first wait, so an event
        // that came earlier still counts. It must not call States(), Data() or Clear(), which
        // would lock the same mutex again. On timeout the result is the predicate's last value.
        return changed_.wait_for(lock, std::chrono::seconds(10), seen);
    }
    // Returns a copy made under the lock, so a test can compare it while the listener thread may
    // still be adding entries.
    std::vector<std::pair<std::uint32_t, std::int32_t>> States()
    {
        std::lock_guard lock(mutex_);
        return states_;
    }
    std::vector<std::pair<std::string, std::int32_t>> Data()
    {
        std::lock_guard lock(mutex_);
        return data_;
    }
    // Drops what an earlier plug-in announced. The waits count entries from the start of the
    // lists, so old ones would satisfy a wait for new ones.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        states_.clear();
        data_.clear();
    }
    // Only inside WaitFor's predicate, with the lock held.
    std::size_t DataCountLocked() const { return data_.size(); }
    std::size_t StateCountLocked() const { return states_.size(); }

private:
    // Guards both lists below; changed_ is signalled after an entry is added to either.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Plug-in id and state, in order of arrival.
    std::vector<std::pair<std::uint32_t, std::int32_t>> states_;
    // Event name with its angle, or -1 where the arguments carried none.
    std::vector<std::pair<std::string, std::int32_t>> data_;
};

// Joins one plug-in to a test product, an event recorder and the two simulated services. The
// plug-in is built but not started, so a test that needs the listener window calls SetReady
// itself, while plain requests work without it.
class ZentuServiceRequestsTest : public Platform::Testing::PlatformTest {
protected:
    ZentuServiceRequestsTest()
    {
        Platform::InstallCrypt32Module();
        // The same recorder serves both event types, so state changes and data events share one
        // lock and one condition variable.
        product_.AddListener(EventType::Plugin, PluginIds::DisplayService, &events_);
        product_.AddListener(EventType::Data, PluginIds::DisplayService, &events_);
    }
    ~ZentuServiceRequestsTest() override
    {
        // The plug-in goes first: its destructor ends the listener thread, so nothing is announced
        // while the recorder is being removed.
        plugin_.reset();
        product_.RemoveListener(EventType::Plugin, PluginIds::DisplayService, &events_);
        product_.RemoveListener(EventType::Data, PluginIds::DisplayService, &events_);
        session_.Stop();
    }
    // The generic service registers the display service, whose process the session pipe's server must be.
    void SetUp() override
    {
        ASSERT_TRUE(service_.Start());
        ASSERT_TRUE(session_.Start());
    }
    void TearDown() override
    {
        // Some tests have already stopped a service by now, and the destructor stops the session
        // once more, so Stop has to accept repeated calls.
        session_.Stop();
        service_.Stop();
    }

    // Gives the newest record the session pipe received, or an empty vector if there was none; a
    // size check before reading offsets catches that case.
    std::vector<std::uint8_t> LastRequest()
    {
        const auto requests = session_.Requests();
        return requests.empty() ? std::vector<std::uint8_t>{} : requests.back();
    }

    // Starts the plug-in and waits for its listener to make it ready.
    void StartAndWaitUntilReady()
    {
        plugin_->SetReady();
        // Ready is announced twice, so waiting for the state alone could return before the second
        // announcement and let it slip into a later count.
        ASSERT_TRUE(events_.WaitFor([&] { return plugin_->GetState() == IPlugin::Ready && events_.StateCountLocked() >= 2; }));
    }

    // Declared before the product and the plug-in, so it is destroyed after them.
    ServiceEvents events_;
    Testing::PluginTestProduct product_;
    // Holds a pointer to product_, which therefore has to be declared above it.
    std::unique_ptr<Zentu_ServicePlugin> plugin_ = std::make_unique<Zentu_ServicePlugin>(&product_);
    GenericPipeService service_;
    SessionPipeService session_;
};

// Both offset and length are in bytes: 30 bytes hold 15 two-byte units.
std::string WideAt(std::span<const std::uint8_t> record, std::size_t offset, std::size_t bytes)
{
    return GetWideText(record, offset, bytes);
}

TEST_F(ZentuServiceRequestsTest, EachRequestCarriesItsCommandAndFields)
{
    using Fields = std::vector<std::pair<std::size_t, std::uint32_t>>;
    // One row per request: the call, the command code expected at byte 4, the 32-bit values
    // expected at given byte offsets, and the text expected at byte 28. For example,
    // ReportPanelPair with 7 and 9 must put 9 at offsets 12 and 20 and 7 at 24.
    const struct {
        const char* name;
        std::function<bool(Zentu_ServicePlugin&)> call;
        std::uint32_t code;
        Fields fields;
        std::string identifier;
    } cases[] = {
        {"game mode", [](auto& p) { return p.SetPcMode(false); }, 1003, {{12, 0}}, ""},
        {"computer mode", [](auto& p) { return p.SetPcMode(true); }, 1003, {{12, 1}}, ""},
        {"first run", [](auto& p) { return p.ReportFirstRun(1); }, 1007, {{12, 1}}, ""},
        {"panel", [](auto& p) { return p.ReportPanel("SDC416C", 5); }, 1004, {{12, 5}, {20, 0}, {24, 5}}, "SDC416C"},
        {"panel with extra", [](auto& p) { return p.ReportPanelEx("SDC416C", 5, 2); }, 1004,
         {{12, 5}, {20, 3}, {24, 5}}, "SDC416C"},
        {"panel pair", [](auto& p) { return p.ReportPanelPair("SDC416C", 7, 9); }, 1005, {{12, 9}, {20, 9}, {24, 7}},
         "SDC416C"},
        {"product panel", [](auto& p) { return p.ReportProductPanel("SDC416C", 4); }, 1006,
         {{12, 4}, {20, 0}, {24, 4}}, "SDC416C"},
        {"stop rotation notices", [](auto& p) { return p.StopAutoPivotNotify(); }, 1001, {{12, 2}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.call(*plugin_)) << c.name;
        const auto record = LastRequest();
        // Stops the test before the reads below if no full record arrived. The same size must also
        // stand in the record's first four bytes.
        ASSERT_EQ(record.size(), 512u) << c.name;
        EXPECT_EQ(GetU32(record, 0), 512u) << c.name;
        EXPECT_EQ(GetU32(record, 4), c.code) << c.name;
        EXPECT_EQ(GetU32(record, 8), 0u) << c.name;
        for (const auto& [offset, value] : c.fields) {
            EXPECT_EQ(GetU32(record, offset), value) << c.name << " +" << offset;
        }
        // Rows without an identifier expect empty text here, so leftover bytes in the field would
        // show up.
        EXPECT_EQ(WideAt(record, 28, 30), c.identifier) << c.name;
    }
}

TEST_F(ZentuServiceRequestsTest, AnIdentifierLongerThanFourteenUnitsKeepsFourteenAndItsZero)
{
    // Twenty letters go in. Fourteen fill bytes 28 to 55, and the closing zero takes bytes 56 and
    // 57, the end of the 30-byte field.
    ASSERT_TRUE(plugin_->ReportPanel("ABCDEFGHIJKLMNOPQRST", 1));
    const auto record = LastRequest();
    ASSERT_EQ(record.size(), 512u);
    EXPECT_EQ(WideAt(record, 28, 30), "ABCDEFGHIJKLMN");
    EXPECT_EQ(GetU32(record, 56), 0u) << "the zero and the bytes after it";
}

TEST_F(ZentuServiceRequestsTest, TheOrientationAnswerGivesItsAnglesInOrder)
{
    // Bit n stands for n times 90 degrees: 0b0101 has bits 0 and 2 set, which gives 0 and 180.
    const struct {
        std::uint32_t bits;
        bool supported;
        std::vector<std::int32_t> angles;
    } cases[] = {
        {0b0101, true, {0, 180}},
        {0b1111, true, {0, 90, 180, 270}},
        {0b1010, true, {90, 270}},
        {0, false, {}},
        {0xFFFFFFF0u, false, {}}, // bits beyond the four orientations mean nothing
    };
    for (const auto& c : cases) {
        session_.SetKnobs(SessionKnobs{c.bits, 42, false});
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // really writes it.
        bool supported = !c.supported;
        ASSERT_TRUE(plugin_->QueryAutoPivot(supported)) << c.bits;
        EXPECT_EQ(supported, c.supported) << c.bits;
        std::int32_t value = 0;
        std::vector<std::int32_t> angles;
        // The call succeeds even when no orientation is set; the list is then empty and the value
        // 42 still comes through.
        ASSERT_TRUE(plugin_->GetAutoPivotOrientations(value, angles)) << c.bits;
        EXPECT_EQ(value, 42) << c.bits;
        EXPECT_EQ(angles, c.angles) << c.bits;
        const auto record = LastRequest();
        EXPECT_EQ(GetU32(record, 4), 1001u);
        // Command 1001 carries its action at offset 12: 3 asks for the orientations, while the
        // other tests see 1 to start notices and 2 to stop them.
        EXPECT_EQ(GetU32(record, 12), 3u);
    }
}

TEST_F(ZentuServiceRequestsTest, ARefusedOrUnansweredRequestFailsAndLeavesTheOutputs)
{
    // The third knob makes the service refuse, although the answer it holds would otherwise be a
    // good one.
    session_.SetKnobs(SessionKnobs{0b0101, 42, true});
    bool supported = true;
    EXPECT_FALSE(plugin_->QueryAutoPivot(supported));
    EXPECT_TRUE(supported);
    // Neither 7 nor {1} matches the prepared answer of 42 with 0 and 180, so any write to the
    // outputs would be noticed.
    std::int32_t value = 7;
    std::vector<std::int32_t> angles{1};
    EXPECT_FALSE(plugin_->GetAutoPivotOrientations(value, angles));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(angles, std::vector<std::int32_t>{1});
    EXPECT_FALSE(plugin_->SetPcMode(true));
    EXPECT_FALSE(plugin_->ReportFirstRun(0));

    session_.Stop();
    // Refusal is switched off again, so the failures below come from the stopped service alone.
    session_.SetKnobs(SessionKnobs{0b0101, 42, false});
    EXPECT_FALSE(plugin_->QueryAutoPivot(supported));
    EXPECT_TRUE(supported);
    EXPECT_FALSE(plugin_->ReportPanel("SDC416C", 1));
}

TEST_F(ZentuServiceRequestsTest, StartedTwiceOneListenerMakesThePlugInReadyOnceItsWindowExists)
{
    EXPECT_EQ(plugin_->GetState(), IPlugin::Created);
    plugin_->SetReady();
    plugin_->SetReady();
    ASSERT_TRUE(events_.WaitFor([&] { return events_.StateCountLocked() >= 2; }));
    HWND window = plugin_->ListenerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Platform::IsWindow(window));
    EXPECT_EQ(Platform::GetClassName(window), "Zentu_SERVICE_LISTENER_WINDOW_CLASS");
    EXPECT_EQ(plugin_->GetState(), IPlugin::Ready);
    // Ready when it changed, then the current state once more; no second listener announces anything.
    const std::vector<std::pair<std::uint32_t, std::int32_t>> once{{13, 1}, {13, 1}};
    EXPECT_EQ(events_.States(), once);
    // The search covers message-only windows and begins after the known one, so a null result
    // means no further window of this class follows it.
    EXPECT_EQ(Platform::FindWindowEx(HWND_MESSAGE, window, "Zentu_SERVICE_LISTENER_WINDOW_CLASS", std::nullopt),
              nullptr);
}

TEST_F(ZentuServiceRequestsTest, TheServiceIsToldTheWindowAndItsNoticesBecomeEvents)
{
    StartAndWaitUntilReady();
    // Widened to 64 bits because the record carries the handle as two 32-bit halves, low half
    // first.
    const std::uint64_t window = reinterpret_cast<std::uintptr_t>(plugin_->ListenerWindow());
    ASSERT_TRUE(plugin_->StartAutoPivotNotify());
    auto record = LastRequest();
    EXPECT_EQ(GetU32(record, 4), 1001u);
    EXPECT_EQ(GetU32(record, 12), 1u);
    // The high half is made 64 bits wide before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    EXPECT_EQ(GetU32(record, 24) | (std::uint64_t{GetU32(record, 28)} << 32), window);
    EXPECT_EQ(GetU32(record, 32), 0x8001u);
    ASSERT_TRUE(plugin_->StartUacPromptNotify());
    record = LastRequest();
    EXPECT_EQ(GetU32(record, 4), 1002u);
    // This request has no action field, so the window starts at offset 12 instead of 24.
    EXPECT_EQ(GetU32(record, 12) | (std::uint64_t{GetU32(record, 16)} << 32), window);
    EXPECT_EQ(GetU32(record, 20), 0x8002u);

    ASSERT_TRUE(session_.PostAutoPivot(90));
    ASSERT_TRUE(session_.PostUacPrompt());
    // Posting returns before the listener thread has handled the notices, hence the wait. The
    // comparison below also fixes their order.
    ASSERT_TRUE(events_.WaitFor([&] { return events_.DataCountLocked() >= 2; }));
    const std::vector<std::pair<std::string, std::int32_t>> raised{{"ZentuAutoPivot", 90}, {"UACPrompt", -1}};
    EXPECT_EQ(events_.Data(), raised);

    ASSERT_TRUE(plugin_->StopAutoPivotNotify());
    EXPECT_FALSE(session_.PostAutoPivot(180)) << "the service forgot the window";
}

TEST_F(ZentuServiceRequestsTest, StopEndsTheListenerAndWaitsForIt)
{
    StartAndWaitUntilReady();
    // Kept now, because the plug-in gives null once it has stopped and the old handle is needed to
    // show that the window is gone.
    HWND window = plugin_->ListenerWindow();
    plugin_->Stop();
    EXPECT_EQ(plugin_->ListenerWindow(), nullptr);
    // Checked without waiting: Stop must not return before the window has been destroyed.
    EXPECT_FALSE(Platform::IsWindow(window));
    // Started again, a new listener serves.
    plugin_->SetReady();
    // Ready twice, stopping, stopped, then ready twice again.
    ASSERT_TRUE(events_.WaitFor([&] { return events_.StateCountLocked() >= 6; }));
    EXPECT_NE(plugin_->ListenerWindow(), nullptr);
}

TEST_F(ZentuServiceRequestsTest, AStopRightAfterTheStartEndsTheListenerToo)
{
    plugin_->SetReady();
    plugin_.reset(); // the destructor stops it, whether or not its window exists yet
    // No listener window is left, and its thread said all it had to say before it ended:
    // nothing when the stop came before the window, else both ready announcements.
    EXPECT_EQ(Platform::FindWindowEx(HWND_MESSAGE, nullptr, ZentuServiceListener::WindowClass, std::nullopt), nullptr);
    // Read without a wait, since the thread has ended and can add nothing more. A single ready
    // announcement would fail the check below.
    const auto states = events_.States();
    using States = std::vector<std::pair<std::uint32_t, std::int32_t>>;
    EXPECT_TRUE(states.empty() || states == (States{{PluginIds::DisplayService, IPlugin::Ready},
                                                     {PluginIds::DisplayService, IPlugin::Ready}}))
        << states.size() << " announcements";
    // A new plug-in makes a listener of its own, as a first one would.
    plugin_ = std::make_unique<Zentu_ServicePlugin>(&product_);
    // The first plug-in may have left two announcements, which would already meet the count that
    // the next wait looks for.
    events_.Clear();
    StartAndWaitUntilReady();
    EXPECT_NE(Platform::FindWindowEx(HWND_MESSAGE, nullptr, ZentuServiceListener::WindowClass, std::nullopt), nullptr);
}

using ZentuServiceGenericTest = ZentuServiceRequestsTest;

TEST_F(ZentuServiceGenericTest, TheTextQueryAnswersWhenTheResultIsNotZero)
{
    // Any result other than zero counts as success, as 1 and 2 show; zero fails even though text
    // came with it. Text of 600 characters arrives cut to 503.
    const struct {
        TextAnswer answer;
        bool ok;
        std::string text;
    } cases[] = {
        {{"NKVL 2.0", 1}, true, "NKVL 2.0"},
        {{"other result", 2}, true, "other result"},
        {{"refused", 0}, false, "unchanged"},
        {{std::string(600, 'x'), 1}, true, std::string(503, 'x')},
    };
    for (const auto& c : cases) {
        service_.SetTextAnswer(c.answer);
        // Set afresh for each row, so a refused query can be seen to leave the caller's text
        // alone.
        std::string text = "unchanged";
        EXPECT_EQ(plugin_->QueryText(text), c.ok) << c.answer.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(service_.Requests().back().code, 17u);
    }
    service_.Stop();
    std::string text = "unchanged";
    EXPECT_FALSE(plugin_->QueryText(text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(ZentuServiceGenericTest, TheFileIsHeldWhileTheTextsAreSent)
{
    const auto path = Platform::MapWindowsPath("C:\\ProgramData\\Cal\\dcd.bin");
    ASSERT_TRUE(path);
    ASSERT_TRUE(Platform::CreateDirectoryChain(path->parent_path()));
    ASSERT_TRUE(Platform::WriteFileAtomic(*path, "data"));
    std::vector<bool> heldDuringSend;
    std::mutex mutex;
    service_.SetLogSink([&](const std::string&) {
        std::lock_guard lock(mutex);
        // Tries to open the file while the request is being served; failure means the plug-in
        // holds it. The sink always tests dcd.bin, so the second entry, false, also shows that the
        // first call let go of it.
        heldDuringSend.push_back(!Platform::ExclusiveFile::Open(*path, Platform::ExclusiveFile::Mode::ReadExisting));
    });
    EXPECT_TRUE(plugin_->CallWithFileLocked("C:\\ProgramData\\Cal", "dcd.bin", "/x"));
    // A missing file is not held, and the texts still go.
    EXPECT_TRUE(plugin_->CallWithFileLocked("C:\\ProgramData\\Cal", "missing.bin", "/y"));
    {
        // The sink fills the list under this mutex, so it is read under it too.
        std::lock_guard lock(mutex);
        EXPECT_EQ(heldDuringSend, (std::vector<bool>{true, false}));
    }
    EXPECT_TRUE(Platform::ExclusiveFile::Open(*path, Platform::ExclusiveFile::Mode::ReadExisting))
        << "closed after the send";
    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, 3u);
    // The folder is sent in its Windows form as the caller gave it, not as the mapped path.
    EXPECT_EQ(requests[0].key, "C:\\ProgramData\\Cal");
    EXPECT_EQ(requests[0].name, "dcd.bin");
    EXPECT_EQ(requests[0].value, "/x");
}

} // namespace
} // namespace Lumira
