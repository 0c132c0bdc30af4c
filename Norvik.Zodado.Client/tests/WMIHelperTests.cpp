/*
 * Checks how BIOS commands, WMI property reads and setting changes are validated, sent and
 * answered. Most tests script the replies and compare the exact request text, or show that a bad
 * request was never sent. The service tests run the same calls against simulated firmware and look
 * at the settings that result. Two further concerns are that a password must not appear in any
 * recorded trace or service line, and that it is gone from a request record's own storage once the
 * record is destroyed.
 */
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Norvik.Zodado.Client/wmi/SetBiosSettingRequest.h"
#include "Norvik.Zodado.Client/wmi/SetBiosSystemDefaultsRequest.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/Base64.h"
#include "Simulators/service/SimulatedServiceTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Norvik::Zodado::Client::SDKs::WMISDK {
namespace {

using Exceptions::ZirClientException;
using Platform::Rpc::CommandScript;
using Platform::Rpc::OpenScript;
using Platform::Tracing::EventLevel;
using Testing::ClientFailure;
using Testing::kSysInfo;

// The value has single backslashes; the raw JSON texts below show two, because JSON escapes each
// one.
constexpr const char* kKelmivo = "ROOT\\Norvik\\Kelmivo";
constexpr const char* kEnumeration = "NorvikBIOS_BIOSEnumeration";

// Works on scripted replies only, so that each request can be compared character by character.
class WMIHelperTests : public Testing::ClientTest {
protected:
    // The request texts sent to one command of "WMIService".
    std::vector<std::string> Sent(std::uint32_t command) const
    {
        std::vector<std::string> requests;
        for (const auto& call : script->Executes()) {
            // The endpoint and module are checked for every recorded call, including those whose
            // command is then filtered out.
            EXPECT_EQ(call.endpoint, kSysInfo);
            EXPECT_EQ(call.module, "WMIService");
            if (call.command == command) {
                requests.push_back(call.request);
            }
        }
        return requests;
    }

    // Takes the complete reply text, so callers write the "result" wrapper themselves.
    void ReplyTo(std::uint32_t command, std::string reply)
    {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", command, std::nullopt,
                               CommandScript::Reply(std::move(reply)));
    }
};

// Serves the simulated service in process; its log lines are kept.
using WMIHelperServiceTests = Simulators::Service::Testing::SimulatedServiceTest<Testing::ClientTest>;

// Comparing the text fixes the key order too, and shows that absent input data is sent as null and
// not left out.
TEST_F(WMIHelperTests, PeakShiftReadSendsExactlyTheRecord)
{
    ReplyTo(2, R"({"result":{"returnCode":0,"returnData":"AQID"}})");
    const nlohmann::json reply = WMIHelper::ExecuteBiosWmiCommandAsync(1, 54, 0, std::nullopt, 128).get();
    EXPECT_EQ(Sent(2), std::vector<std::string>{
                           R"({"command":1,"commandType":54,"inputDataSize":0,"inputData":null,"returnDataSize":128})"});
    EXPECT_EQ(reply.at("returnCode"), 0);
    EXPECT_EQ(reply.at("returnData"), "AQID");
}

TEST_F(WMIHelperTests, ReturnSizeIsCheckedBeforeAnythingIsSent)
{
    ReplyTo(2, R"({"result":{"returnCode":0}})");
    // These five are the only sizes accepted, and each of them leads to one sent request.
    for (const std::int32_t size : {0, 4, 128, 1024, 4096}) {
        EXPECT_NO_THROW(WMIHelper::ExecuteBiosWmiCommandAsync(1, 13, 0, std::nullopt, size).get()) << size;
    }
    EXPECT_EQ(Sent(2).size(), 5u);
    for (const std::int32_t size : {8, 64, -1}) {
        // Each refused size must log one warning of its own, so the lines of the previous round
        // are removed.
        trace.Clear();
        auto task = WMIHelper::ExecuteBiosWmiCommandAsync(1, 13, 0, std::nullopt, size);
        const ZirClientException e = ClientFailure(task);
        EXPECT_EQ(e.HResult(), 0x20000009) << size;
        EXPECT_EQ(e.Message(), "return data size is invalid, the size must be 0, 4, 128, 1024, or 4096");
        EXPECT_EQ(LinesAt(EventLevel::Warning),
                  std::vector<std::string>{"UtilHelper.ExecuteBiosWmiCommandRequest - return data size is invalid, "
                                           "the size must be 0, 4, 128, 1024, or 4096"});
    }
    // The count is still 5 after three more calls, so the refused sizes never reached the service.
    EXPECT_EQ(Sent(2).size(), 5u);
}

// The announced size and the data are not compared with each other; the one thing refused is a
// size above zero with no data at all.
TEST_F(WMIHelperTests, InputDataIsWrittenAsBase64AndAnnouncedInputMustBeThere)
{
    ReplyTo(2, R"({"result":{"returnCode":0}})");
    struct Case {
        std::int32_t size;
        std::optional<std::vector<std::uint8_t>> data;
        const char* request;
    };
    // Sizes of 128 with one byte and 0 with three bytes both go out unchanged. "Ag==" is the byte
    // 2, and "AQID" is 1, 2, 3.
    const Case cases[] = {
        {1, std::vector<std::uint8_t>{2}, R"({"command":2,"commandType":56,"inputDataSize":1,"inputData":"Ag==","returnDataSize":4})"},
        {128, std::vector<std::uint8_t>{2}, R"({"command":2,"commandType":56,"inputDataSize":128,"inputData":"Ag==","returnDataSize":4})"},
        {0, std::vector<std::uint8_t>{1, 2, 3}, R"({"command":2,"commandType":56,"inputDataSize":0,"inputData":"AQID","returnDataSize":4})"},
    };
    for (const auto& c : cases) {
        WMIHelper::ExecuteBiosWmiCommandAsync(2, 56, c.size, c.data, 4).get();
        EXPECT_EQ(Sent(2).back(), c.request);
    }

    // One byte is announced but none is given, so building the request fails before anything is
    // sent.
    auto missing = WMIHelper::ExecuteBiosWmiCommandAsync(2, 56, 1, std::nullopt, 4);
    const ZirClientException e = ClientFailure(missing);
    EXPECT_TRUE(Testing::InnerIs<Utils::ArgumentNullError>(e));
    EXPECT_NE(e.Message().find("InputData"), std::string::npos);
    // Module statuses such as 0x20000009 have 2 as their top hex digit. A missing argument must
    // not look like one of them, and the cast to unsigned keeps the mask correct for negative
    // results.
    EXPECT_NE(static_cast<std::uint32_t>(e.HResult()) & 0xF0000000u, 0x20000000u);
    EXPECT_EQ(Sent(2).size(), 3u);
}

// The blocking form has no task to carry a failure, so a refused size and a service status are
// thrown by the call itself.
TEST_F(WMIHelperTests, BlockingCommandThrowsAtTheCall)
{
    // A nonzero returnCode is the firmware's answer and is handed back, not treated as an error.
    ReplyTo(2, R"({"result":{"returnCode":1}})");
    EXPECT_EQ(WMIHelper::ExecuteBiosWmiCommand(1, 7, 0, std::nullopt, 128).at("returnCode"), 1);
    EXPECT_THROW(WMIHelper::ExecuteBiosWmiCommand(1, 7, 0, std::nullopt, 8), ZirClientException);
    // Takes the place of the reply scripted above, so the next call ends with a status instead of
    // data.
    Script().ScriptCommand(std::string(kSysInfo), "WMIService", 2, std::nullopt, CommandScript::Status(0x20000016));
    try {
        WMIHelper::ExecuteBiosWmiCommand(1, 7, 0, std::nullopt, 128);
        FAIL();
    } catch (const ZirClientException& e) {
        EXPECT_EQ(e.HResult(), 0x20000016);
        EXPECT_EQ(e.Message(), "The sent JSON message was invalid or had an unexpected format");
        EXPECT_TRUE(Logged("UtilHelper.RunCustomCapabilityCommand - The sent JSON message was invalid or had an "
                           "unexpected format"));
    }
}

// An empty filter means no filter and is sent as null, unlike an absent password, which is sent as
// empty text.
TEST_F(WMIHelperTests, PropertyReadSendsAnEmptyFilterAsNull)
{
    ReplyTo(16, R"({"result":"Enable"})");
    EXPECT_EQ(WMIHelper::GetWmiPropertyValueAsync<std::optional<std::string>>("CurrentValue", kEnumeration, "", kKelmivo)
                  .get(),
              "Enable");
    EXPECT_EQ(Sent(16), std::vector<std::string>{R"({"property":"CurrentValue","wmiClass":"NorvikBIOS_BIOSEnumeration",)"
                                                 R"("filter":null,"wmiNamespace":"ROOT\\Norvik\\Kelmivo"})"});
}

// A bad argument must not throw where the call is made; it has to come out of the returned task,
// after one warning that names the request record.
TEST_F(WMIHelperTests, RecordChecksFailThroughTheTaskAndNameTheRecord)
{
    struct Case {
        std::function<Platform::Task<void>()> call;
        const char* warningStart;
    };
    // Awaits a task of some result type and discards the value, so that calls with different
    // results fit one table. The task is taken by value and therefore lives in the coroutine's
    // frame until it finishes.
    const auto drop = [](auto task) -> Platform::Task<void> { co_await task; };
    // In turn: an empty property, an absent class, an empty namespace, an empty class, an empty
    // setting name and an absent value. Single and multiple property reads share one record name
    // in the warning.
    const Case cases[] = {
        {[&] { return drop(WMIHelper::GetWmiPropertyValueAsync<std::int32_t>("", kEnumeration, "", kKelmivo)); },
         "UtilHelper.GetWmiPropertyValueRequest - "},
        {[&] { return drop(WMIHelper::GetWmiPropertyMultiValuesAsync<nlohmann::json>("P", std::nullopt, "", kKelmivo)); },
         "UtilHelper.GetWmiPropertyValueRequest - "},
        {[&] { return drop(WMIHelper::GetWmiPropertyValueAsync<std::int32_t>("P", kEnumeration, "", "")); },
         "UtilHelper.GetWmiPropertyValueRequest - "},
        {[&] { return drop(WMIHelper::GetWmiClassObjectTextAsync({}, "", std::nullopt, kKelmivo)); },
         "UtilHelper.GetWmiClassObjectTextRequest - "},
        {[&] { return drop(WMIHelper::SetBiosSettingAsync("", "Enable", "")); }, "UtilHelper.SetBiosSettingRequest - "},
        {[&] { return drop(WMIHelper::SetBiosSettingAsync("Fast Charge", std::nullopt, "")); },
         "UtilHelper.SetBiosSettingRequest - "},
    };
    for (const auto& c : cases) {
        trace.Clear();
        Platform::Task<void> task;
        // Separates the two ways to fail: an exception here would mean the call itself threw
        // instead of its task.
        ASSERT_NO_THROW(task = c.call());
        ClientFailure(task);
        const auto warnings = LinesAt(EventLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.warningStart;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the line begins with that text.
        EXPECT_EQ(warnings[0].rfind(c.warningStart, 0), 0u) << warnings[0];
    }
    // All six were refused before sending, so no command was executed.
    EXPECT_EQ(ExecuteCount(), 0u);
}

TEST_F(WMIHelperTests, SettingChangeSendsAnAbsentPasswordAsTheEmptyText)
{
    ReplyTo(64, R"({"result":0})");
    EXPECT_EQ(WMIHelper::SetBiosSettingAsync("Fast Charge", "Enable", std::nullopt).get(), 0);
    ReplyTo(128, R"({"result":0})");
    EXPECT_EQ(WMIHelper::SetBiosSystemDefaultsAsync(std::nullopt).get(), 0);
    EXPECT_EQ(Sent(64), std::vector<std::string>{R"({"name":"Fast Charge","value":"Enable","password":""})"});
    EXPECT_EQ(Sent(128), std::vector<std::string>{R"({"password":""})"});
}

// The request text must equal what nlohmann::json would write, including the short escapes, other
// control characters and UTF-8 text that stays as it is.
TEST_F(WMIHelperTests, SettingRecordIsEscapedAsTheJsonWriterWould)
{
    ReplyTo(64, R"({"result":0})");
    // The length 5 counts three letters and two control characters. The last text is split in two
    // because the letter e is a hex digit and would otherwise be read as part of the escape before
    // it.
    const std::string texts[] = {"quote \" and \\ back", "tab\tnew\nline\r\b\f", std::string("ctl\x01\x1f", 5),
                                 "Gr\xC3\xBC\xC3\x9F" "e"};
    for (const auto& text : texts) {
        WMIHelper::SetBiosSettingAsync(text, text, text).get();
        // Keeps name, value, password in the order they are assigned; the sorting type would put
        // password before value.
        nlohmann::ordered_json expected;
        expected["name"] = text;
        expected["value"] = text;
        expected["password"] = text;
        EXPECT_EQ(Sent(64).back(), expected.dump());
        // Parsing the request gives back the original text, so the escaping loses nothing.
        EXPECT_EQ(nlohmann::json::parse(Sent(64).back()).at("password"), text);
    }
}

// The messages are compared as the module spells them, so changing a text there breaks this test.
TEST_F(WMIHelperTests, ServiceStatusesOfSettingChangesCarryTheModuleText)
{
    struct Case {
        std::int32_t status;
        const char* message;
    };
    const Case cases[] = {{0x20000015, "unable to do operation with null value"},
                          {0x20000018, "Not implementednon this OS"},
                          {0x2000001C, "Norvik ACPI Device IO Control Error"}};
    for (const auto& c : cases) {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", 64, std::nullopt, CommandScript::Status(c.status));
        const ZirClientException e = ClientFailure(WMIHelper::SetBiosSettingAsync("Fast Charge", "Enable", ""));
        EXPECT_EQ(e.HResult(), c.status);
        EXPECT_EQ(e.Message(), c.message);
    }
}

// A list is not all or nothing: entries before the failing one have already been sent and are not
// taken back.
TEST_F(WMIHelperTests, SettingListStopsAtItsFirstFailure)
{
    ReplyTo(64, R"({"result":0})");
    // The second entry has an empty value, which its record refuses, so only the first request
    // goes out.
    auto task = WMIHelper::SetBiosSettingAsync(SettingList{{"Fast Charge", "Enable"}, {"Power Control", ""}}, "");
    ClientFailure(task);
    EXPECT_EQ(Sent(64), std::vector<std::string>{R"({"name":"Fast Charge","value":"Enable","password":""})"});
}

// Unlike the other reads, this one neither parses the reply nor throws on a service status; the
// caller has to look at Status and Message.
TEST_F(WMIHelperTests, ClassObjectTextHandsBackTheRawResult)
{
    // With a failing status there is no reply text, so the message is absent and not empty.
    Script().ScriptCommand(std::string(kSysInfo), "WMIService", 256, std::nullopt,
                           CommandScript::Status(0x20000010));
    const RpcClientResult failed = WMIHelper::GetWmiClassObjectTextAsync({}, kEnumeration, "x", kKelmivo).get();
    EXPECT_EQ(failed.Status, 0x20000010);
    EXPECT_EQ(failed.Message, std::nullopt);

    // Text that is not JSON must come through untouched, which a read that parsed its reply could
    // not do.
    Script().ScriptCommand(std::string(kSysInfo), "WMIService", 256, std::nullopt,
                           CommandScript::Reply("not even json").WithProgress({"part"}));
    std::vector<std::string> progress;
    // The callback receives progress text while the call runs; the vector it fills outlives the
    // call because get() waits for the end.
    const RpcClientResult raw = WMIHelper::GetWmiClassObjectTextAsync(
                                    [&progress](const std::string& t) { progress.push_back(t); }, kEnumeration, "",
                                    kKelmivo)
                                    .get();
    EXPECT_EQ(raw.Status, 0);
    EXPECT_EQ(raw.Message, "not even json");
    EXPECT_EQ(progress, std::vector<std::string>{"part"});
    // The first request, with filter "x", is recorded too, so only the last one is compared.
    EXPECT_EQ(Sent(256).back(), R"({"wmiClass":"NorvikBIOS_BIOSEnumeration","filter":null,"wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
}

// A failed open is the exception to the raw result: with no connection there is no command status
// to hand back, so the task throws.
TEST_F(WMIHelperTests, ClassObjectTextOpenFailureIsAClientException)
{
    Script().ScriptOpen(std::string(kSysInfo), OpenScript{5, ""});
    const ZirClientException e = ClientFailure(WMIHelper::GetWmiClassObjectTextAsync({}, kEnumeration, "", kKelmivo));
    EXPECT_EQ(e.HResult(), 5);
    EXPECT_EQ(e.Message(), "Unable to connect to Server");
    // The failure is reported through the exception alone, without a line at error level.
    EXPECT_TRUE(LinesAt(EventLevel::Error).empty());
}

// Closing must drop the connection without making the client unusable: the next read opens a new
// one by itself.
TEST_F(WMIHelperTests, CloseMakesTheNextReadOpenAgain)
{
    ReplyTo(16, R"({"result":1})");
    EXPECT_EQ(WMIHelper::GetWmiPropertyValueAsync<std::int32_t>("IsSet", "NorvikBIOS_BIOSPassword", "", kKelmivo).get(), 1);
    WMIHelper::CloseWMIConnection();
    EXPECT_EQ(WMIHelper::GetWmiPropertyValueAsync<std::int32_t>("IsSet", "NorvikBIOS_BIOSPassword", "", kKelmivo).get(), 1);
    std::size_t opens = 0;
    for (const auto& call : script->Calls()) {
        // Counts only opens; two reads with a close between them give 2, and a reused connection
        // would give 1.
        opens += call.kind == Platform::Rpc::RecordedCall::Kind::Open;
    }
    EXPECT_EQ(opens, 2u);
}

TEST_F(WMIHelperServiceTests, FirmwareReadsAndChangesThroughTheService)
{
    const nlohmann::json peakShift = WMIHelper::ExecuteBiosWmiCommandAsync(1, 54, 0, std::nullopt, 128).get();
    EXPECT_EQ(peakShift.at("returnCode"), 0);
    // The simulated firmware fills the whole requested size, so the decoded data is 128 bytes of
    // 0xFF.
    EXPECT_EQ(Platform::Base64Decode(peakShift.at("returnData").get<std::string>()),
              std::vector<std::uint8_t>(128, 0xFF));

    // The filter picks one setting by name; both property reads below use it.
    const auto filter = R"(Name="Fast Charge")";
    EXPECT_EQ(WMIHelper::GetWmiPropertyValueAsync<std::optional<std::string>>("CurrentValue", kEnumeration, filter,
                                                                              kKelmivo)
                  .get(),
              "Disable");
    const nlohmann::json possible =
        WMIHelper::GetWmiPropertyMultiValuesAsync<nlohmann::json>("PossibleValues", kEnumeration, filter, kKelmivo)
            .get();
    EXPECT_EQ(possible, nlohmann::json::array({"Disable", "Enable"}));

    // A list change returns one line for each setting, in list order, with the return code at its
    // end.
    const auto lines =
        WMIHelper::SetBiosSettingAsync(SettingList{{"Fast Charge", "Enable"}, {"Power Control", "Disable"}}, "").get();
    EXPECT_EQ(lines, (std::vector<std::string>{"Fast Charge, Enable : Return code = 0",
                                               "Power Control, Disable : Return code = 0"}));
    // Looks at the firmware itself, so a reply that merely claims success is not enough.
    EXPECT_EQ(service.Firmware().SettingValue("Fast Charge"), "Enable");
    EXPECT_EQ(WMIHelper::SetBiosSystemDefaultsAsync("").get(), 0);
    // Restoring the defaults brings back the value that was read at the start of the test.
    EXPECT_EQ(service.Firmware().SettingValue("Fast Charge"), "Disable");
}

// Sends the password along successful and failing paths, then searches everything that was
// recorded. Failures matter here because their messages might quote the request.
TEST_F(WMIHelperServiceTests, SetupPasswordReachesTheFirmwareAndNoLog)
{
    const std::string secret = "Kq7!pass-Zeta#42";
    // With a password set, the firmware accepts a change only if the request carries the same
    // text.
    service.Firmware().SetPassword("Setup Password", secret);

    EXPECT_EQ(WMIHelper::SetBiosSettingAsync("Fast Charge", "Enable", secret).get(), 0);
    EXPECT_EQ(service.Firmware().SettingValue("Fast Charge"), "Enable");
    // A wrong password is a nonzero return code, not an exception.
    EXPECT_NE(WMIHelper::SetBiosSettingAsync("Fast Charge", "Disable", "wrong").get(), 0);
    EXPECT_EQ(WMIHelper::SetBiosSystemDefaultsAsync(secret).get(), 0);
    EXPECT_EQ(WMIHelper::SetBiosSettingAsync(SettingList{{"Fast Charge", "Enable"}}, secret).get().size(), 1u);
    // Failing paths: a bad record, a service failure, a failed open.
    ClientFailure(WMIHelper::SetBiosSettingAsync("", "Enable", secret));
    // The status stays in force, so it fails both the single change and the list change that
    // follow.
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", 64, 0x20000002);
    ClientFailure(WMIHelper::SetBiosSettingAsync("Fast Charge", "Enable", secret));
    ClientFailure(WMIHelper::SetBiosSettingAsync(SettingList{{"Fast Charge", "Enable"}}, secret));
    // An open connection would be reused and the open status never met, so it is closed first.
    WMIHelper::CloseWMIConnection();
    service.Knobs().SetOpenStatus(std::string(kSysInfo), 5);
    ClientFailure(WMIHelper::SetBiosSystemDefaultsAsync(secret));

    const auto events = trace.Events();
    // An empty trace would let the loop below pass without checking a thing; the service lines get
    // the same guard.
    EXPECT_FALSE(events.empty());
    for (const auto& event : events) {
        // Looks at each payload field, not only at the message text.
        for (const auto& field : event.payload) {
            EXPECT_EQ(field.find(secret), std::string::npos) << field;
        }
    }
    const auto serviceLines = ServiceLines();
    EXPECT_FALSE(serviceLines.empty());
    for (const auto& line : serviceLines) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// A record's storage, read back after the record has ended, holds no trace of the password.
template <class Record, class... Args>
bool StorageHolds(const std::string& secret, Args&&... args)
{
    // The buffer belongs to this function, so its bytes can still be searched after the record in
    // it has been destroyed. It needs the record's alignment to hold one.
    alignas(Record) unsigned char storage[sizeof(Record)];
    auto* record = new (storage) Record(std::forward<Args>(args)...);
    // The password must be found while the record is alive, or its absence later would prove
    // nothing. This works only for text short enough for std::string to store inside itself, not
    // on the heap.
    const bool before = std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) !=
                        storage + sizeof storage;
    EXPECT_TRUE(before) << "a short password should sit inside the record";
    // Placement new has no matching delete, so the destructor is called by hand; it is also the
    // step that has to wipe the password.
    record->~Record();
    // True means that the password was still found after the record ended.
    return std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) != storage + sizeof storage;
}

TEST(WMIRequestRecordTests, PasswordIsWipedWhenTheRecordEnds)
{
    const std::string secret = "pw-9z!"; // short enough to live inside the record itself
    // The extra parentheses keep the macro from splitting its argument at the commas.
    EXPECT_FALSE((StorageHolds<JsonObjects::SetBiosSettingRequest>(secret, std::optional<std::string>("Fast Charge"),
                                                                    std::optional<std::string>("Enable"),
                                                                    std::optional<std::string>(secret))));
    EXPECT_FALSE((StorageHolds<JsonObjects::SetBiosSystemDefaultsRequest>(secret, std::optional<std::string>(secret))));
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::WMISDK
