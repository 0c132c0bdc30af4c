/*
 * Checks the WMI module by sending JSON requests through Call and comparing status and result.
 * Command 2 passes buffers to and from the simulated firmware, 16 and 32 read a property as one
 * value or as a list, 64 and 128 change settings or restore defaults, and 256 describes objects as
 * text. Two levels of failure are kept apart: a request that cannot be carried out gives a nonzero
 * status and an empty reply, while a refusal by the firmware gives status 0 with a code in the
 * result. Most tests are tables of cases handed to Run.
 */
#include "Platform/core/Base64.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/WmiServiceModule.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
using nlohmann::json;
namespace S = WmiServiceStatus;

// Puts braces round the members of a request, so that a case can leave one out, set it to null or
// write it as a fraction.
std::string Bios(const std::string& fields)
{
    return "{" + fields + "}";
}

// The arguments are pasted in as raw JSON, so a string must bring its own quotes and the text null
// gives a JSON null. Only a null `property` pointer leaves a member out, which lets the tests tell
// a missing property from an empty one. Backslashes are doubled for JSON: the default namespace
// reaches the service with single ones.
std::string Query(const char* property, const char* wmiClass, const char* filter,
                  const char* wmiNamespace = R"("ROOT\\Norvik\\Kelmivo")")
{
    std::string out = "{";
    if (property)
        out += std::string(R"("property":)") + property + ",";
    out += std::string(R"("wmiClass":)") + wmiClass + R"(,"filter":)" + filter + R"(,"wmiNamespace":)" +
           wmiNamespace + "}";
    return out;
}

// One request and the answer it must get; the name appears in the failure message.
struct Case {
    const char* name;
    std::uint32_t command;
    std::string request;
    std::int32_t status;
    json result; // checked when status is 0
};

class WmiServiceTest : public Platform::Testing::PlatformTest {
protected:
    // Sends the cases in order to the same service, so a case sees the changes made by those
    // before it, also across several Run calls in one test. Do not reorder cases that write. The
    // checks do not stop the loop, so one run reports each case that fails. A nonzero status must
    // come with an empty reply, which is why failing cases need no result.
    void Run(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            auto reply = Call(service, kWmiServiceModule, c.command, c.request);
            EXPECT_EQ(reply.status, c.status) << c.name;
            if (c.status == 0) {
                EXPECT_EQ(Result(reply), c.result) << c.name << ": " << reply.reply;
            } else {
                EXPECT_TRUE(reply.reply.empty()) << c.name;
            }
        }
    }

    // Shared by the cases of one test; the next test starts with a new one.
    SimulatedService service;
};

// Here command 1 reads and 2 writes, and returnData is the Base64 of exactly returnDataSize bytes.
// A feature or battery the firmware does not have still answers with status 0: the return code
// tells of it and the buffer is zeros of the size asked for. The statuses separate a missing
// member, a declared size without input, and input that does not match its size, such as 128
// declared for a single byte. Whole numbers written as doubles pass, but 1.5 counts as a parse
// failure.
TEST_F(WmiServiceTest, BiosWmiCommandsReadBuffersAndCheckTheirRequest)
{
    const std::string ff128 = Platform::Base64Encode(std::vector<std::uint8_t>(128, 0xFF));
    Run({
        {"peak shift read", 2,
         R"({"command":1,"commandType":54,"inputDataSize":0,"inputData":null,"returnDataSize":128})", 0,
         {{"returnCode", 0}, {"returnData", ff128}}},
        {"threshold read, 4 bytes", 2,
         Bios(R"("command":1,"commandType":56,"inputDataSize":0,"inputData":null,"returnDataSize":4)"), 0,
         {{"returnCode", 0}, {"returnData", "UAAAAA=="}}},
        {"return size 0 gives no bytes", 2,
         Bios(R"("command":1,"commandType":56,"inputDataSize":0,"inputData":null,"returnDataSize":0)"), 0,
         {{"returnCode", 0}, {"returnData", ""}}},
        {"numbers written as doubles", 2,
         Bios(R"("command":1.0,"commandType":56.0,"inputDataSize":0.0,"inputData":null,"returnDataSize":4.0)"), 0,
         {{"returnCode", 0}, {"returnData", "UAAAAA=="}}},
        {"battery 0, first 4 bytes", 2,
         Bios(R"("command":1,"commandType":7,"inputDataSize":1,"inputData":"AA==","returnDataSize":4)"), 0,
         {{"returnCode", 0}, {"returnData", "RBYsFQ=="}}},
        {"no battery 1", 2,
         Bios(R"("command":1,"commandType":7,"inputDataSize":1,"inputData":"AQ==","returnDataSize":4)"), 0,
         {{"returnCode", kReturnCodeNotSupported}, {"returnData", "AAAAAA=="}}},
        {"unknown feature", 2,
         Bios(R"("command":1,"commandType":200,"inputDataSize":0,"inputData":null,"returnDataSize":4)"), 0,
         {{"returnCode", kReturnCodeNotSupported}, {"returnData", "AAAAAA=="}}},
        {"return size 8", 2,
         Bios(R"("command":1,"commandType":54,"inputDataSize":0,"inputData":null,"returnDataSize":8)"),
         S::ReturnDataSizeInvalid, {}},
        {"size 1 without input", 2,
         Bios(R"("command":2,"commandType":90,"inputDataSize":1,"inputData":null,"returnDataSize":0)"),
         S::InputDataNull, {}},
        {"size and input disagree", 2,
         Bios(R"("command":2,"commandType":90,"inputDataSize":128,"inputData":"Ag==","returnDataSize":0)"),
         S::InputDataInvalid, {}},
        {"input not Base64", 2,
         Bios(R"("command":2,"commandType":90,"inputDataSize":1,"inputData":"A*==","returnDataSize":0)"),
         S::InputDataInvalid, {}},
        {"no command", 2, Bios(R"("commandType":54,"inputDataSize":0,"returnDataSize":128)"), S::CommandNull, {}},
        {"no command type", 2, Bios(R"("command":1,"inputDataSize":0,"returnDataSize":128)"), S::CommandTypeNull, {}},
        {"no input size", 2, Bios(R"("command":1,"commandType":54,"returnDataSize":128)"), S::InputDataSizeNull, {}},
        {"no return size", 2, Bios(R"("command":1,"commandType":54,"inputDataSize":0)"), S::ReturnDataSizeNull, {}},
        {"not JSON", 2, "command=1", S::FailedToParseJson, {}},
        {"fraction", 2, Bios(R"("command":1.5,"commandType":54,"inputDataSize":0,"returnDataSize":128)"),
         S::FailedToParseJson, {}},
    });
}

// Writes 60 as a four-byte buffer, reads the same buffer back, then tries a feature that does not
// exist.
TEST_F(WmiServiceTest, WriteIsRecordedAndReadBack)
{
    Run({
        {"write threshold 60", 2,
         Bios(R"("command":2,"commandType":56,"inputDataSize":4,"inputData":"PAAAAA==","returnDataSize":0)"), 0,
         {{"returnCode", 0}, {"returnData", ""}}},
        {"read it back", 2,
         Bios(R"("command":1,"commandType":56,"inputDataSize":0,"inputData":null,"returnDataSize":4)"), 0,
         {{"returnCode", 0}, {"returnData", "PAAAAA=="}}},
        {"write of an unknown feature", 2,
         Bios(R"("command":2,"commandType":201,"inputDataSize":1,"inputData":"AQ==","returnDataSize":0)"), 0,
         {{"returnCode", kReturnCodeNotSupported}, {"returnData", ""}}},
    });
    // Only the accepted write is in the list: neither the read nor the refused write to feature
    // 201 is recorded.
    auto writes = service.Firmware().Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].commandType, 56);
    // 60 is 0x3C, stored with the lowest byte first.
    EXPECT_EQ(writes[0].input, (Bytes{0x3C, 0, 0, 0}));
}

// Command 16 needs an object to answer from: without a filter it takes the first, and a filter
// that matches nothing is an error. Command 32 gives one entry per object, spreads a list property
// into its elements, and answers an empty list when nothing matches; a filter it cannot parse is
// still an error. Names of properties, classes, namespaces and the filtered object match without
// regard to case. A filter is one Name comparison with the value in single or double quotes, so an
// added OR is refused.
TEST_F(WmiServiceTest, PropertyReadsSelectOneObjectOfTheKelmivoClasses)
{
    // Carries its own quotes because Query pastes it in as JSON.
    const char* enumeration = R"("NorvikBIOS_BIOSEnumeration")";
    Run({
        {"fast charge", 16, Query(R"("CurrentValue")", enumeration, R"("Name=\"Fast Charge\"")"), 0, "Disable"},
        {"power control", 16, Query(R"("CurrentValue")", enumeration, R"("Name=\"Power Control\"")"), 0, "Enable"},
        {"password is set", 16, Query(R"("IsSet")", R"("NorvikBIOS_BIOSPassword")", R"("Name=\"Setup Password\"")"),
         0, 0},
        {"board id", 16, Query(R"("Value")", R"("NorvikBIOS_BIOSString")", R"("Name=\"System Board ID\"")"), 0,
         "7D4B"},
        {"feature byte", 16, Query(R"("Value")", R"("NorvikBIOS_BIOSString")", R"("Name=\"Feature Byte\"")"), 0,
         "r43J"},
        {"names without regard to case", 16,
         Query(R"("currentvalue")", R"("norvikbios_biosenumeration")", R"("name = 'fast charge'")",
               R"("root\\norvik\\kelmivo")"),
         0, "Disable"},
        {"no filter takes the first", 16, Query(R"("CurrentValue")", enumeration, "null"), 0,
         "Let Norvik manage my battery charging"},
        {"possible values", 32, Query(R"("PossibleValues")", enumeration, R"("Name=\"Battery Health Manager\"")"), 0,
         json::array({"Maximize my battery health", "Let Norvik manage my battery charging"})},
        {"single value as a list", 32, Query(R"("CurrentValue")", enumeration, R"("Name=\"Fast Charge\"")"), 0,
         json::array({"Disable"})},
        {"empty property", 16, Query(R"("")", enumeration, "null"), S::PropertyNull, {}},
        {"no property", 16, Query(nullptr, enumeration, "null"), S::PropertyNull, {}},
        {"null class", 16, Query(R"("CurrentValue")", "null", "null"), S::ClassNull, {}},
        {"null namespace", 16, Query(R"("CurrentValue")", enumeration, "null", "null"), S::NamespaceNull, {}},
        {"other namespace", 16, Query(R"("CurrentValue")", enumeration, "null", R"("ROOT\\WMI")"),
         S::NamespaceInvalid, {}},
        {"enumeration class outside Kelmivo", 16, Query(R"("CurrentValue")", enumeration, "null", R"("ROOT\\CIMV2")"),
         S::ClassInvalid, {}},
        {"choices with the current one starred", 16,
         Query(R"("Value")", enumeration, R"("Name='Battery Care Function'")"), 0, "*100,80,50"},
        {"literal value text", 32, Query(R"("Value")", enumeration, R"("Name='Batt_LTemp'")"), 0,
         json::array({"Battery0 00"})},
        {"one value per device", 32, Query(R"("DeviceId")", R"("Win32_PnPEntity")", "null", R"("root\\CIMV2")"), 0,
         json::array({"ACPI\\PNP0C0A\\1", "ACPI\\ACPI0003\\2", "ACPI\\PNP0C0D\\2"})},
        {"unknown class", 16, Query(R"("CurrentValue")", R"("Win32_Bios")", "null"), S::ClassInvalid, {}},
        {"filter without quotes", 16, Query(R"("CurrentValue")", enumeration, R"("Name=Fast Charge")"),
         S::FilterInvalid, {}},
        {"filter with more", 16,
         Query(R"("CurrentValue")", enumeration, R"("Name=\"Fast Charge\" OR Name=\"Power Control\"")"),
         S::FilterInvalid, {}},
        {"filter matching nothing", 16, Query(R"("CurrentValue")", enumeration, R"("Name=\"Turbo\"")"),
         S::FilterInvalid, {}},
        {"values of a setting not listed", 32, Query(R"("Value")", enumeration, R"("Name='Adaptive Battery Extender'")"),
         0, json::array()},
        {"values through a filter that does not parse", 32, Query(R"("Value")", enumeration, R"("Name=Turbo")"),
         S::FilterInvalid, {}},
        {"unknown property", 16, Query(R"("Colour")", enumeration, R"("Name=\"Fast Charge\"")"), S::PropertyInvalid,
         {}},
    });
}

// The outcome of a change is the result, not the status, so a refused value or password still has
// status 0; only a missing name or value fails the request itself. Offered values must match
// exactly: "Enable" is taken and "enable" is not, unlike the names in queries. A string setting
// takes text that is on no list of choices.
TEST_F(WmiServiceTest, SettingChangesFollowPossibleValuesAndTheSetupPassword)
{
    // Read again after each stage, to show that a reported success really changed the setting.
    const std::string readFastCharge =
        Query(R"("CurrentValue")", R"("NorvikBIOS_BIOSEnumeration")", R"("Name=\"Fast Charge\"")");
    // The last two cases bring the setting back to "Disable", so that the "Enable" read at the end
    // of the test can only come from the change made with the right password.
    Run({
        {"set fast charge", 64, R"({"name":"Fast Charge","value":"Enable","password":""})", 0, 0},
        {"read it", 16, readFastCharge, 0, "Enable"},
        {"value not offered", 64, R"({"name":"Fast Charge","value":"enable","password":""})", 0,
         static_cast<int>(BiosSettingStatus::InvalidParameter)},
        {"unknown setting", 64, R"({"name":"Turbo","value":"Enable","password":""})", 0,
         static_cast<int>(BiosSettingStatus::NotSupported)},
        {"string setting", 64, R"({"name":"System Board ID","value":"NB-0043","password":""})", 0, 0},
        {"no name", 64, R"({"name":"","value":"Enable","password":""})", S::SettingNameNull, {}},
        {"null value", 64, R"({"name":"Fast Charge","value":null,"password":""})", S::SettingValueNull, {}},
        {"defaults", 128, R"({"password":""})", 0, 0},
        {"read after defaults", 16, readFastCharge, 0, "Disable"},
    });

    // Must come after the first group, whose changes succeed with an empty password only while
    // none is set. From here on changes and the restoring of defaults need it, and a password one
    // character short is refused like any other wrong one.
    service.Firmware().SetPassword("Setup Password", "s3cret");
    Run({
        {"password now set", 16,
         Query(R"("IsSet")", R"("NorvikBIOS_BIOSPassword")", R"("Name=\"Setup Password\"")"), 0, 1},
        {"without password", 64, R"({"name":"Fast Charge","value":"Enable","password":""})", 0,
         static_cast<int>(BiosSettingStatus::AccessDenied)},
        {"wrong password", 64, R"({"name":"Fast Charge","value":"Enable","password":"s3cre"})", 0,
         static_cast<int>(BiosSettingStatus::AccessDenied)},
        {"defaults need it too", 128, R"({"password":"x"})", 0, static_cast<int>(BiosSettingStatus::AccessDenied)},
        {"right password", 64, R"({"name":"Fast Charge","value":"Enable","password":"s3cret"})", 0, 0},
        {"read it", 16, readFastCharge, 0, "Enable"},
    });
}

// Command 256 writes each selected object as an "instance of" block. One object is compared in
// full, a whole class only by what it must contain.
TEST_F(WmiServiceTest, ClassObjectTextDescribesTheSelectedObjects)
{
    auto reply = Call(service, kWmiServiceModule, 256,
                      R"({"wmiClass":"NorvikBIOS_BIOSEnumeration","filter":"Name=\"Fast Charge\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
    ASSERT_EQ(reply.status, 0);
    // The full text is fixed here, including the leading newline, the tabs and the order of the
    // members. In Value the star marks the current choice and commas part the choices, so it must
    // agree with CurrentValue and PossibleValues.
    EXPECT_EQ(Result(reply), "\ninstance of NorvikBIOS_BIOSEnumeration\n{\n\tName = \"Fast Charge\";\n"
                             "\tCurrentValue = \"Disable\";\n\tPossibleValues = {\"Disable\", \"Enable\"};\n"
                             "\tValue = \"*Disable,Enable\";\n};\n");
    // With a null filter the text covers the objects of the class together, so both names must
    // appear in it.
    auto all = Call(service, kWmiServiceModule, 256,
                    R"({"wmiClass":"NorvikBIOS_BIOSString","filter":null,"wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
    ASSERT_EQ(all.status, 0);
    auto text = Result(all).get<std::string>();
    EXPECT_NE(text.find("Name = \"System Board ID\";"), std::string::npos);
    EXPECT_NE(text.find("Name = \"Feature Byte\";"), std::string::npos);
    EXPECT_EQ(Call(service, kWmiServiceModule, 256, R"({"wmiClass":"","filter":null,"wmiNamespace":"ROOT"})").status,
              S::ClassNull);
    // As with command 16, a valid filter that matches nothing is an error, not an empty text.
    EXPECT_EQ(Call(service, kWmiServiceModule, 256,
                   R"({"wmiClass":"NorvikBIOS_BIOSEnumeration","filter":"Name='Turbo'","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})")
                  .status,
              S::FilterInvalid);
}

} // namespace
} // namespace Simulators::Service
