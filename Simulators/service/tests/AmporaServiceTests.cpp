/*
 * Sends numbered commands to the Ampora service module on an in-process service and compares the
 * answers with the OLED value in the registry. Commands 5 and 6 switch the saver and answer
 * whether that worked, while command 7 reports the state. The hive holds that state, so the tests
 * read it directly, write it from outside or make its writes fail.
 */
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryData.h"
#include "Platform/registry/RegistryFaults.h"
#include "Simulators/service/AmporaServiceModule.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;

class AmporaServiceTest : public Platform::Testing::PlatformTest {
protected:
    // The default request is a JSON string whose text is "{}", quotes included; command 9 instead
    // takes a bare object. A nonzero status marks the test failed, but the result is still
    // returned.
    nlohmann::json Run(std::uint32_t command, const std::string& request = "\"{}\"")
    {
        auto reply = Call(service, kAmporaServiceModule, command, request);
        EXPECT_EQ(reply.status, 0) << command;
        return Result(reply);
    }

    SimulatedService service;
};

TEST_F(AmporaServiceTest, OledPowerSaverIsKept)
{
    EXPECT_EQ(Run(4), "true");
    EXPECT_EQ(Run(7), "0");
    EXPECT_EQ(Run(5), "true");
    EXPECT_EQ(Run(7), "1");
    EXPECT_TRUE(service.Oled().OledOn());
    EXPECT_EQ(Run(6), "true");
    EXPECT_EQ(Run(7), "0");
}

// The hive's text of the OLED value, as another process under the root reads it.
std::optional<std::string> HiveOled()
{
    // A missing key, a missing value and a value of another type than REG_SZ all come back as
    // nullopt.
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kOledRegistryKey, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // Zero-filled so that a short value stored without its terminator still ends as a C string.
    char data[16] = {};
    DWORD type = 0;
    DWORD size = sizeof data;
    const auto status = Platform::RegQueryValueExA(key, kOledRegistryValue, &type, reinterpret_cast<BYTE*>(data), &size);
    // Closed before the status is looked at, so both returns below leave no open key.
    Platform::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::string(data);
}

TEST_F(AmporaServiceTest, EachSwitchLandsInTheMachineHiveWhichTheStateReadReads)
{
    // Before the first switch the value does not exist at all; switching off later stores "0"
    // rather than removing it.
    EXPECT_EQ(HiveOled(), std::nullopt);
    EXPECT_EQ(Run(5), "true");
    EXPECT_EQ(HiveOled(), "1");
    EXPECT_EQ(Run(6), "true");
    EXPECT_EQ(HiveOled(), "0");
    // Another writer of the hive is what the service reports.
    HKEY key = nullptr;
    ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kOledRegistryKey, &key), ERROR_SUCCESS);
    const auto one = Platform::RegistryDetail::StringData("1");
    ASSERT_EQ(Platform::RegSetValueEx(key, kOledRegistryValue, REG_SZ, one.data(), static_cast<DWORD>(one.size())),
              ERROR_SUCCESS);
    Platform::RegCloseKey(key);
    // The service itself last wrote "0", so "1" can only come from reading the hive again.
    EXPECT_EQ(Run(7), "1");
}

TEST_F(AmporaServiceTest, AMachineThatDropsTheSaverAcceptsTheSwitchButTheHiveSaysOff)
{
    // Command 5 still answers "true" here, so only a read of the state afterwards shows that the
    // saver did not stay on.
    service.Oled().SetOledDropsAfterSwitchOn(true);
    EXPECT_EQ(Run(5), "true");
    EXPECT_EQ(HiveOled(), "0");
    EXPECT_EQ(Run(7), "0");
}

TEST_F(AmporaServiceTest, AHiveThatCannotBeWrittenRefusesTheSwitch)
{
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Write, "HKLM"));
    EXPECT_EQ(Run(5), "false");
    // Cleared before the state is read back, so the "0" is checked without the write fault in
    // place.
    Platform::ClearRegistryFaultsForTest();
    EXPECT_EQ(Run(7), "0");
}

TEST_F(AmporaServiceTest, UnsupportedMachineRefusesTheSwitches)
{
    service.Oled().SetSupport(false, false);
    EXPECT_EQ(Run(4), "false");
    EXPECT_EQ(Run(5), "false");
    EXPECT_EQ(Run(7), "0");
    EXPECT_EQ(Run(8), "false");
    EXPECT_EQ(Run(2), "false");
    // Command 9 answers a JSON boolean, where the other switches answer the text "true" or
    // "false".
    EXPECT_EQ(Run(9, R"({"BValue":true})"), false);
}

TEST_F(AmporaServiceTest, OpstAndElp)
{
    EXPECT_EQ(Run(8), "true");
    EXPECT_EQ(Run(1), "0");
    EXPECT_EQ(Run(2), "true");
    EXPECT_EQ(Run(1), "1");
    EXPECT_EQ(Run(3), "true");
    EXPECT_EQ(Run(9, R"({"BValue":true})"), true);
    EXPECT_TRUE(service.Oled().Elp());
}

TEST_F(AmporaServiceTest, RequestsOfAnotherFormAreRefused)
{
    // Command 4 wants an object wrapped in a JSON string, so a bare object and a wrapped array
    // both fail.
    for (const char* request : {"{}", "", "\"[]\"", "not json"}) {
        EXPECT_EQ(Call(service, kAmporaServiceModule, 4, request).status, kAmporaFailedToParseJson) << request;
    }
    // Command 9 is the reverse: a bare object with a real boolean, so the wrapped form that
    // command 4 takes is refused.
    for (const char* request : {R"({"BValue":"true"})", R"({})", R"("{}")"}) {
        EXPECT_EQ(Call(service, kAmporaServiceModule, 9, request).status, kAmporaFailedToParseJson) << request;
    }
    EXPECT_EQ(Call(service, kAmporaServiceModule, 10, "\"{}\"").status, kFunctionNotFound);
}

} // namespace
} // namespace Simulators::Service
