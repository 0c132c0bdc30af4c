/*
 * Checks that session state survives a save and a restore, and that bad input is refused without
 * leaving old state behind. The tests drive the static SuspensionManager, which keeps its state
 * and its registered frames from call to call. A frame is registered before its state is read, a
 * save writes the file, and a restore reads it back into both the state and the frame. Damaged
 * files are written by hand to the same place, and the last test feeds XML straight to the reader.
 */
#include "Norvik.AmporaClient/SessionStateXml.h"
#include "Norvik.AmporaClient/SuspensionManager.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/StorageFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Norvik::AmporaClient::Testing {
namespace {

// Navigation is a plain string here, so a test can see what a save takes from the frame and what a
// restore puts back.
class TestFrame final : public SuspensionFrame {
public:
    std::string GetNavigationState() const override { return navigation; }
    void SetNavigationState(const std::string& state) override { navigation = state; }
    std::string navigation;
};

class SuspensionManagerTest : public Platform::Testing::PlatformTest {
protected:
    // The manager is static, so without this reset the frames and state of one test would reach
    // the next.
    void TearDown() override { SuspensionManager::ResetForTest(); }

    static std::filesystem::path File()
    {
        return std::filesystem::path(Platform::StorageFolder::LocalFolder().Path()) / "_sessionState.xml";
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a restore opens it.
    static void WriteFile(const std::string& content) { std::ofstream(File(), std::ios::binary) << content; }

    static std::string Restore(std::optional<std::string> baseKey = std::nullopt)
    {
        try {
            // get() waits for the restore and rethrows its failure here, so a caller can compare
            // one string for either outcome.
            SuspensionManager::RestoreAsync(std::move(baseKey)).get();
            return "restored";
        } catch (const SuspensionManagerException& error) {
            return error.what();
        }
    }
};

TEST_F(SuspensionManagerTest, ARestoreWithoutAFileOrWithADamagedOneFailsAndLeavesAnEmptyState)
{
    // The state must hold something first, or finding it empty after the failure would prove
    // nothing.
    SuspensionManager::SessionState({{"kept", SessionValue{std::string("before")}}});
    EXPECT_EQ(Restore(), "SuspensionManager failed");
    EXPECT_TRUE(SuspensionManager::SessionState().empty());
    const char* damaged[] = {
        "", "<ArrayOfKeyValueOfstringanyType>", "<Other/>",
        "<ArrayOfKeyValueOfstringanyType><KeyValueOfstringanyType><Key>k</Key></KeyValueOfstringanyType>"
        "</ArrayOfKeyValueOfstringanyType>",
    };
    for (const char* file : damaged) {
        SCOPED_TRACE(file);
        WriteFile(file);
        // The exception itself is needed here and not only its text, so this calls the manager
        // directly instead of Restore.
        try {
            SuspensionManager::RestoreAsync().get();
            ADD_FAILURE() << "restored";
        } catch (const SuspensionManagerException& error) {
            EXPECT_STREQ(error.what(), "SuspensionManager failed");
            // The outer text is the same as for a missing file. The reader's own error travels as
            // the inner exception and has to be rethrown for its type to be seen.
            EXPECT_THROW(std::rethrow_exception(error.InnerException()), SessionStateFormatError);
        }
        EXPECT_TRUE(SuspensionManager::SessionState().empty());
    }
}

TEST_F(SuspensionManagerTest, SavedStateComesBackWithItsTypesAndTheFramesNavigation)
{
    const auto frame = std::make_shared<TestFrame>();
    // Base key A and key B are joined to A_B, the entry under which the frame's state is found
    // below.
    SuspensionManager::RegisterFrame(frame, "B", std::string("A"));
    auto own = SuspensionManager::SessionStateForFrame(frame);
    (*own)["Page"] = SessionValue{std::int32_t(3)};
    frame->navigation = "1,HamHomePage,0";
    auto state = SuspensionManager::SessionState();
    // The markup characters and the carriage return must be escaped in the file, because an XML
    // parser turns a bare CR LF into LF. The blanks at the start and end must not be trimmed.
    state["text"] = SessionValue{std::string("  two\r\nlines <&> ")};
    // 1 << 40 is 1099511627776, which does not fit in 32 bits, so the value has to come back with
    // its 64-bit type.
    state["big"] = SessionValue{std::int64_t(1) << 40};
    state["flag"] = SessionValue{true};
    // 0.1 has no exact binary form, so the exact comparison below needs enough digits in the file
    // to yield the same double.
    state["ratio"] = SessionValue{0.1};
    SuspensionManager::SessionState(state);
    SuspensionManager::SaveAsync().get();

    frame->navigation.clear();
    EXPECT_EQ(Restore(std::string("A")), "restored");
    EXPECT_EQ(frame->navigation, "1,HamHomePage,0");
    const auto restored = SuspensionManager::SessionState();
    EXPECT_EQ(std::get<std::string>(restored.at("text").Value), "  two\r\nlines <&> ");
    EXPECT_EQ(std::get<std::int64_t>(restored.at("big").Value), std::int64_t(1) << 40);
    EXPECT_TRUE(std::get<bool>(restored.at("flag").Value));
    EXPECT_EQ(std::get<double>(restored.at("ratio").Value), 0.1);
    const auto& frameState = *std::get<std::shared_ptr<SessionStateMap>>(restored.at("A_B").Value);
    EXPECT_EQ(std::get<std::int32_t>(frameState.at("Page").Value), 3);

    // A restore under another base key leaves the frame alone.
    frame->navigation = "elsewhere";
    EXPECT_EQ(Restore(), "restored");
    EXPECT_EQ(frame->navigation, "elsewhere");
}

TEST_F(SuspensionManagerTest, AFrameRegistersOnceAndOnlyBeforeItsStateIsRead)
{
    const auto frame = std::make_shared<TestFrame>();
    SuspensionManager::RegisterFrame(frame, "Main");
    try {
        SuspensionManager::RegisterFrame(frame, "Other");
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Frames can only be registered to one session state key");
    }
    // Asking for the state is enough to bar a later registration, even though nothing is stored in
    // it.
    const auto read = std::make_shared<TestFrame>();
    (void)SuspensionManager::SessionStateForFrame(read);
    try {
        SuspensionManager::RegisterFrame(read, "Read");
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Frames must be either be registered before accessing frame session state, or not "
                                   "registered at all");
    }
}

TEST_F(SuspensionManagerTest, UnregisteringDropsTheFramesStateAndFramesThatAreGone)
{
    auto gone = std::make_shared<TestFrame>();
    const auto frame = std::make_shared<TestFrame>();
    SuspensionManager::RegisterFrame(gone, "Gone");
    SuspensionManager::RegisterFrame(frame, "Main");
    // This drops the test's only reference, so the save below meets a registration whose owner has
    // let the frame go.
    gone.reset();
    frame->navigation = "saved";
    SuspensionManager::SaveAsync().get();
    EXPECT_EQ(SuspensionManager::SessionState().count("Main"), 1u);
    SuspensionManager::UnregisterFrame(frame);
    EXPECT_EQ(SuspensionManager::SessionState().count("Main"), 0u);
    // Both are forgotten: the frame may register again.
    EXPECT_NO_THROW(SuspensionManager::RegisterFrame(frame, "Main"));
}

TEST_F(SuspensionManagerTest, TheFileRefusesDuplicateKeysUnknownTypesAndBadNumbers)
{
    const std::string head = R"(<ArrayOfKeyValueOfstringanyType xmlns:i="http://www.w3.org/2001/XMLSchema-instance">)";
    const std::string tail = "</ArrayOfKeyValueOfstringanyType>";
    auto entry = [](const char* key, const char* type, const char* value) {
        return std::string("<KeyValueOfstringanyType><Key>") + key + "</Key><Value i:type=\"" + type + "\">" + value +
               "</Value></KeyValueOfstringanyType>";
    };
    // The accepted entry is the control: it shows that head, tail and entry form a valid file, so
    // each refusal below comes from the body alone.
    EXPECT_NO_THROW(DeserializeSessionState(head + entry("a", "d3p1:int", "-7") + tail));
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits; 12abc would become 12 if the reader
    // stopped at the first letter. Both must be refused instead.
    const std::string bad[] = {
        entry("a", "d3p1:int", "1") + entry("a", "d3p1:int", "2"),
        entry("a", "d3p1:char", "x"),
        entry("a", "d3p1:int", "4294967296"),
        entry("a", "d3p1:int", "12abc"),
        entry("a", "d3p1:boolean", "yes"),
        "<KeyValueOfstringanyType><Key>a</Key><Value>untyped</Value></KeyValueOfstringanyType>",
    };
    for (const auto& body : bad) {
        SCOPED_TRACE(body);
        EXPECT_THROW(DeserializeSessionState(head + body + tail), SessionStateFormatError);
    }
    // Two hundred maps are nested in one another and none is closed; the reader must answer with
    // its format error.
    std::string deep = head;
    for (int i = 0; i < 200; ++i) {
        deep += "<KeyValueOfstringanyType><Key>k</Key><Value i:type=\"ArrayOfKeyValueOfstringanyType\">";
    }
    EXPECT_THROW(DeserializeSessionState(deep), SessionStateFormatError);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
