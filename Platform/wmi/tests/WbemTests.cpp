/*
 * Drives the WMI interface the way a client does: create a locator, connect to a namespace, run a
 * query, walk the enumerator and read the properties. The data comes from a wmi.json written by
 * the test, from classes set in memory or from the built-in power plans, and several tests check
 * which of these wins. Further tests cover injected failures, objects written back and method
 * calls that change the machine.
 */
#include "Platform/wmi/Wbem.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::WbemClassObject;
using Platform::WbemEnumerator;
using Platform::WbemLocator;
using Platform::WbemServices;
using Platform::WmiFault;
using Platform::WmiRow;

// COM is initialised around each test because WbemLocator::Create refuses to work without it, as
// the last test of the file shows. The helpers go from a namespace to the instances of a query, so
// that a test can state just its data and what it expects.
class WbemTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK); }
    void TearDown() override { Platform::CoUninitialize(); }

    // May be called at any point of a test, even on an open connection, since the file is read
    // again at each query.
    void WriteFixture(const std::string& json) { ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "wmi.json", json)); }

    // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. The pointer
    // is empty after a failure, so callers assert on it before using it. The default namespace is
    // built in and needs no fixture.
    static std::unique_ptr<WbemServices> Connect(std::string_view ns = "root\\CIMV2")
    {
        std::unique_ptr<WbemLocator> locator;
        EXPECT_EQ(WbemLocator::Create(&locator), S_OK);
        std::unique_ptr<WbemServices> services;
        if (locator) {
            EXPECT_EQ(locator->ConnectServer(ns, &services), WBEM_S_NO_ERROR);
        }
        return services;
    }

    // Every instance the query returns; the HRESULT of ExecQuery in `status`.
    static std::vector<WbemClassObject> Query(WbemServices& services, std::string_view query, HRESULT* status = nullptr)
    {
        std::unique_ptr<WbemEnumerator> enumerator;
        const HRESULT hr = services.ExecQuery("WQL", query, WBEM_FLAG_FORWARD_ONLY, &enumerator);
        if (status) {
            *status = hr;
        }
        std::vector<WbemClassObject> objects;
        // A refused query leaves the enumerator empty and gives no objects, just like a class
        // without instances; only `status` tells the two apart.
        if (enumerator) {
            ULONG returned = 0;
            // Next appends to the vector, so the loop needs no body. Asking for one object at a
            // time means that the first answer other than WBEM_S_NO_ERROR added nothing.
            while (enumerator->Next(WBEM_INFINITE, 1, &objects, &returned) == WBEM_S_NO_ERROR) {
            }
        }
        return objects;
    }

    // A property of another type fails the test at this check, but the test goes on, so one run
    // can report several wrong properties.
    static std::string Text(const WbemClassObject& object, std::string_view property)
    {
        VARIANT value;
        EXPECT_EQ(object.Get(property, &value), WBEM_S_NO_ERROR) << property;
        EXPECT_EQ(value.vt, VT_BSTR) << property;
        return value.bstrVal.ToUtf8();
    }
};

TEST_F(WbemTest, AQueryReturnsTheInstancesOfTheFixtureInOrder)
{
    WriteFixture(R"({"namespaces": {"ROOT\\cimv2": {"Win32_BaseBoard": [
        {"Product": "22D8", "Manufacturer": "Norvik"}, {"Product": "Second"}]}}})");
    // The file, the connection and the query each spell their names differently, in case and in
    // the slash, and must still meet. The property "product" is likewise found in lower case.
    auto services = Connect("root/CIMV2");
    ASSERT_TRUE(services);
    const auto boards = Query(*services, "select * from WIN32_BASEBOARD");
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(Text(boards[0], "product"), "22D8");
    EXPECT_EQ(Text(boards[0], "Manufacturer"), "Norvik");
    EXPECT_EQ(Text(boards[1], "Product"), "Second");
}

TEST_F(WbemTest, EachValueTypeBecomesItsVariant)
{
    WriteFixture(R"({"namespaces": {"root\\CIMV2\\power": {"Win32_PowerPlan": [
        {"IsActive": true, "Index": -7, "Big": 4294967295, "Missing": null, "ElementName": "Balanced"}]}}})");
    // The power namespace has a built-in Win32_PowerPlan too; getting exactly one plan, with the
    // fixture's values, shows that the file comes first.
    auto services = Connect("root\\CIMV2\\power");
    ASSERT_TRUE(services);
    const auto plans = Query(*services, "SELECT * FROM Win32_PowerPlan");
    ASSERT_EQ(plans.size(), 1u);
    VARIANT value;
    ASSERT_EQ(plans[0].Get("IsActive", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(plans[0].Get("Index", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, -7);
    ASSERT_EQ(plans[0].Get("Big", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_I4);
    // 4294967295 is kept as the signed -1 with the same bits, so the cast back gives the number
    // that was written.
    EXPECT_EQ(static_cast<std::uint32_t>(value.lVal), 4294967295u);
    // A null property exists and reads with success as VT_NULL, whereas a name the instance lacks
    // gives WBEM_E_NOT_FOUND.
    ASSERT_EQ(plans[0].Get("Missing", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_NULL);
    EXPECT_EQ(plans[0].Get("NoSuchProperty", &value), WBEM_E_NOT_FOUND);
    EXPECT_EQ(Text(plans[0], "ElementName"), "Balanced");
}

TEST_F(WbemTest, NamedPropertiesLeaveTheOthersOut)
{
    Platform::SetWmiClassForTest("root\\CIMV2", "Win32_BaseBoard",
                                 {WmiRow{{"Product", std::string("22D8")}, {"Tag", std::string("Base Board")}}});
    auto services = Connect();
    ASSERT_TRUE(services);
    const auto boards = Query(*services, "SELECT Product FROM Win32_BaseBoard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(Text(boards[0], "Product"), "22D8");
    VARIANT value;
    // The row in memory does have a Tag; the object lacks it because the query did not name it.
    EXPECT_EQ(boards[0].Get("Tag", &value), WBEM_E_NOT_FOUND);
}

TEST_F(WbemTest, AClassSetByATestTakesThePlaceOfTheFixturesAndOthersStay)
{
    WriteFixture(R"({"namespaces": {"root\\CIMV2": {
        "Win32_BaseBoard": [{"Product": "from file"}], "Win32_BIOS": [{"Version": "1.0"}]}}})");
    // No rows at all, yet the class counts as declared: the query succeeds with nothing and does
    // not fall back to the file. The other spelling must still hide the file's class.
    Platform::SetWmiClassForTest("root\\cimv2", "win32_baseboard", {});
    auto services = Connect();
    ASSERT_TRUE(services);
    // Starts as a failure, so the check below passes only if ExecQuery's own result arrived.
    HRESULT status = E_FAIL;
    EXPECT_TRUE(Query(*services, "SELECT * FROM Win32_BaseBoard", &status).empty());
    EXPECT_EQ(status, WBEM_S_NO_ERROR);
    EXPECT_EQ(Query(*services, "SELECT * FROM Win32_BIOS").size(), 1u);
    // With the class in memory gone, the same connection sees the file's instance again.
    Platform::ClearWmiClassesForTest();
    EXPECT_EQ(Query(*services, "SELECT * FROM Win32_BaseBoard").size(), 1u);
}

TEST_F(WbemTest, NextHandsOutEachInstanceOnceAndSaysWhenFewerWereLeft)
{
    Platform::SetWmiClassForTest("root\\WMI", "WmiMonitorBrightness",
                                 {WmiRow{{"CurrentBrightness", 50}}, WmiRow{{"CurrentBrightness", 70}},
                                  WmiRow{{"CurrentBrightness", 90}}});
    auto services = Connect("root\\WMI");
    ASSERT_TRUE(services);
    std::unique_ptr<WbemEnumerator> enumerator;
    ASSERT_EQ(services->ExecQuery("wql", "SELECT * FROM WmiMonitorBrightness", 0, &enumerator), WBEM_S_NO_ERROR);
    std::vector<WbemClassObject> objects;
    ULONG returned = 9;
    // Three rows taken two at a time: the first call gives 2 and WBEM_S_NO_ERROR, the second gives
    // the 1 left with WBEM_S_FALSE, the third gives 0. WBEM_S_FALSE therefore means fewer than
    // asked for, not necessarily none.
    EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 2, &objects, &returned), WBEM_S_NO_ERROR);
    EXPECT_EQ(returned, 2u);
    EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 2, &objects, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(enumerator->Next(0, 1, &objects, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 0u);
    // The calls added to the same vector, 2 + 1 + 0, so index 2 is the last row.
    ASSERT_EQ(objects.size(), 3u);
    VARIANT value;
    ASSERT_EQ(objects[2].Get("CurrentBrightness", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.lVal, 90);
}

TEST_F(WbemTest, QueriesOutsideTheMachineOrTheFormAreRefused)
{
    auto services = Connect();
    ASSERT_TRUE(services);
    std::unique_ptr<WbemEnumerator> enumerator;
    // The namespace exists but nothing has declared the class, so the query form is fine and the
    // class is what fails.
    EXPECT_EQ(services->ExecQuery("WQL", "SELECT * FROM Win32_BaseBoard", 0, &enumerator), WBEM_E_INVALID_CLASS);
    EXPECT_EQ(services->ExecQuery("SQL", "SELECT * FROM Win32_BaseBoard", 0, &enumerator),
              WBEM_E_INVALID_QUERY_TYPE);
    // A condition is refused here, unlike in SubscribeWmiEvents, which cuts it off before parsing.
    EXPECT_EQ(services->ExecQuery("WQL", "SELECT * FROM Win32_BaseBoard WHERE Product='x'", 0, &enumerator),
              WBEM_E_INVALID_QUERY);
    EXPECT_FALSE(enumerator);

    std::unique_ptr<WbemLocator> locator;
    ASSERT_EQ(WbemLocator::Create(&locator), S_OK);
    std::unique_ptr<WbemServices> other;
    EXPECT_EQ(locator->ConnectServer("root\\Elsewhere", &other), WBEM_E_INVALID_NAMESPACE);
    // A path with a server in front is not reduced to its namespace; it counts as an unknown one.
    EXPECT_EQ(locator->ConnectServer("\\\\server\\root\\CIMV2", &other), WBEM_E_INVALID_NAMESPACE);
    EXPECT_FALSE(other);
}

TEST_F(WbemTest, AFixtureThatIsNotOneIsIgnoredAsAWhole)
{
    // The integers lie just outside what 32 bits can hold: 4294967296 is one above the largest
    // unsigned value and -2147483649 one below the smallest signed one. The other entries have a
    // wrong type at some level, down from the outermost one, or are not JSON.
    const char* broken[] = {
        "not json",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": 1.5}]}}})",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": ["a"]}]}}})",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": 4294967296}]}}})",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": 18446744073709551615}]}}})",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": -2147483649}]}}})",
        R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": {"Product": "x"}}}})",
        R"([1, 2])",
    };
    for (const char* fixture : broken) {
        WriteFixture(fixture);
        // Connecting still works with a broken file because root\CIMV2 is built in. The class is
        // then unknown, which differs from being known and empty.
        auto services = Connect();
        ASSERT_TRUE(services);
        HRESULT status = S_OK;
        EXPECT_TRUE(Query(*services, "SELECT * FROM Win32_BaseBoard", &status).empty()) << fixture;
        EXPECT_EQ(status, WBEM_E_INVALID_CLASS) << fixture;
    }
}

TEST_F(WbemTest, EveryStepCanBeMadeToFail)
{
    Platform::SetWmiClassForTest("root\\CIMV2", "Win32_BaseBoard", {WmiRow{{"Product", std::string("22D8")}}});
    std::unique_ptr<WbemLocator> locator;
    std::unique_ptr<WbemServices> services;
    std::unique_ptr<WbemEnumerator> enumerator;

    Platform::SetWmiFaultForTest(WmiFault::CreateLocator);
    EXPECT_EQ(WbemLocator::Create(&locator), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(locator);
    // Faults stay until cleared, so without this the second Create would fail like the first.
    Platform::ClearWmiFaultsForTest();
    ASSERT_EQ(WbemLocator::Create(&locator), S_OK);

    // The selector limits the fault to one namespace: the connection to root\WMI fails, in
    // whatever case it is spelled, and the one to root\CIMV2 goes through.
    Platform::SetWmiFaultForTest(WmiFault::Connect, "root\\WMI");
    EXPECT_EQ(locator->ConnectServer("ROOT\\wmi", &services), WBEM_E_SERVER_UNAVAILABLE);
    ASSERT_EQ(locator->ConnectServer("root\\CIMV2", &services), WBEM_S_NO_ERROR);

    // The result given here takes the place of the default, which would be E_ACCESSDENIED.
    Platform::SetWmiFaultForTest(WmiFault::ProxyBlanket, {}, E_FAIL);
    EXPECT_EQ(services->SetProxyBlanket(RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CALL,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, EOAC_NONE),
              E_FAIL);

    Platform::SetWmiFaultForTest(WmiFault::Query, "Win32_BaseBoard");
    EXPECT_EQ(services->ExecQuery("WQL", "SELECT * FROM Win32_BaseBoard", 0, &enumerator), WBEM_E_FAILED);
    EXPECT_FALSE(enumerator);

    Platform::ClearWmiFaultsForTest();
    ASSERT_EQ(services->ExecQuery("WQL", "SELECT * FROM Win32_BaseBoard", 0, &enumerator), WBEM_S_NO_ERROR);
    // Set after ExecQuery has succeeded, which shows that the fault is looked up when Next runs
    // and not when the enumerator is made.
    Platform::SetWmiFaultForTest(WmiFault::Next);
    std::vector<WbemClassObject> objects;
    // Starts at 7 so that the check for 0 shows that Next sets the count even when it fails.
    ULONG returned = 7;
    EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 1, &objects, &returned), WBEM_E_FAILED);
    EXPECT_EQ(returned, 0u);
    EXPECT_TRUE(objects.empty());
}

// The type tag and the member must agree: readers look at `vt` to know that `lVal` holds the
// value.
VARIANT IntVariant(LONG number)
{
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

TEST_F(WbemTest, TheMachineHasOnePowerPlanWithAPowerButtonOnMainsAndOnBattery)
{
    // No fixture is written, so the plan and its settings come from the built-in rows, the last
    // source a lookup tries.
    auto services = Connect("root\\CIMV2\\power");
    ASSERT_TRUE(services);
    const auto plans = Query(*services, "SELECT * FROM Win32_PowerPlan");
    ASSERT_EQ(plans.size(), 1u);
    VARIANT active;
    ASSERT_EQ(plans[0].Get("IsActive", &active), WBEM_S_NO_ERROR);
    EXPECT_EQ(active.vt, VT_BOOL);
    const auto settings = Query(*services, "SELECT * FROM Win32_PowerSettingDataIndex");
    int buttons = 0;
    for (const auto& setting : settings) {
        // The comparison adds 1 for each InstanceID that contains the text and 0 for the others.
        buttons += Text(setting, "InstanceID").find("7648efa3-dd9c-4e3e-b566-50f929386280") != std::string::npos;
    }
    EXPECT_EQ(buttons, 2);
}

TEST_F(WbemTest, APutObjectIsStoredByPutInstanceOnly)
{
    auto services = Connect("root\\CIMV2\\power");
    ASSERT_TRUE(services);
    auto settings = Query(*services, "SELECT InstanceID, SettingIndexValue FROM Win32_PowerSettingDataIndex");
    ASSERT_FALSE(settings.empty());
    const std::string id = Text(settings[0], "InstanceID");
    // Changes the caller's object only; the machine keeps its value until PutInstance.
    ASSERT_EQ(settings[0].Put("SettingIndexValue", IntVariant(0)), WBEM_S_NO_ERROR);
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = Platform::Bstr::FromUtf8("zero");
    // Neither refused put may disturb the 0 set above, which PutInstance stores further down.
    EXPECT_EQ(settings[0].Put("SettingIndexValue", text), WBEM_E_TYPE_MISMATCH);
    EXPECT_EQ(settings[0].Put("NoSuchProperty", IntVariant(0)), WBEM_E_NOT_FOUND);
    // Queries afresh on each call, so it reads the machine's value and not that of the object in
    // hand.
    const auto stored = [&] {
        for (const auto& setting : Query(*services, "SELECT * FROM Win32_PowerSettingDataIndex")) {
            if (Text(setting, "InstanceID") == id) {
                VARIANT value;
                EXPECT_EQ(setting.Get("SettingIndexValue", &value), WBEM_S_NO_ERROR);
                return value.lVal;
            }
        }
        // Tells a vanished instance from the 1 and 0 expected below. It is spelled as a LONG
        // because both returns of the lambda must have the same type.
        return LONG{-1};
    };
    EXPECT_EQ(stored(), 1);
    ASSERT_EQ(services->PutInstance(settings[0]), WBEM_S_NO_ERROR);
    EXPECT_EQ(stored(), 0);
    // The other properties of the stored instance stay.
    EXPECT_EQ(Query(*services, "SELECT * FROM Win32_PowerSettingDataIndex").size(), 4u);

    // The two faults select by different names: a put by the property, an instance written back by
    // its class.
    Platform::SetWmiFaultForTest(WmiFault::Put, "SettingIndexValue");
    EXPECT_EQ(settings[0].Put("SettingIndexValue", IntVariant(3)), WBEM_E_FAILED);
    Platform::SetWmiFaultForTest(WmiFault::PutInstance, "Win32_PowerSettingDataIndex");
    EXPECT_EQ(services->PutInstance(settings[0]), WBEM_E_FAILED);
}

TEST_F(WbemTest, ActivatingAPowerPlanIsCountedAndMakesItTheActiveOne)
{
    // Two plans of the test's own hide the built-in one, so there is an inactive plan to activate
    // and an active one to switch off.
    Platform::SetWmiClassForTest("root\\CIMV2\\power", "Win32_PowerPlan",
                                 {WmiRow{{"InstanceID", std::string("Microsoft:PowerPlan\\{a}")}, {"IsActive", true}},
                                  WmiRow{{"InstanceID", std::string("Microsoft:PowerPlan\\{b}")}, {"IsActive", false}}});
    auto services = Connect("root\\CIMV2\\power");
    ASSERT_TRUE(services);
    const auto plans = Query(*services, "SELECT * FROM Win32_PowerPlan");
    ASSERT_EQ(plans.size(), 2u);
    const std::string path = Text(plans[1], "__PATH");
    EXPECT_EQ(path, "Win32_PowerPlan.InstanceID=\"Microsoft:PowerPlan\\{b}\"");
    ASSERT_EQ(services->ExecMethod(path, "Activate", {}), WBEM_S_NO_ERROR);
    // A path that matches no instance fails and must not be counted, so the count below stays at
    // 1.
    EXPECT_EQ(services->ExecMethod("Win32_PowerPlan.InstanceID=\"none\"", "Activate", {}), WBEM_E_NOT_FOUND);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 1);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().lastPath, path);
    // Objects already handed out do not follow the machine, so the plans are queried again.
    // Activating the second must also have switched the first off.
    const auto after = Query(*services, "SELECT * FROM Win32_PowerPlan");
    VARIANT first, second;
    ASSERT_EQ(after[0].Get("IsActive", &first), WBEM_S_NO_ERROR);
    ASSERT_EQ(after[1].Get("IsActive", &second), WBEM_S_NO_ERROR);
    EXPECT_EQ(first.boolVal, VARIANT_FALSE);
    EXPECT_EQ(second.boolVal, VARIANT_TRUE);
}

TEST_F(WbemTest, APanelsBrightnessSetThroughItsMethodIsTheMachinesOwnAndAllItsValuesStay)
{
    // The method belongs to one class and the value it changes to another; the same InstanceName
    // joins the two. The null and the byte array are there to show that rewriting the file keeps
    // them.
    WriteFixture(R"({"namespaces": {"root\\WMI": {
        "WmiMonitorBrightness": [{"InstanceName": "DISPLAY\\P\\1_0", "Active": true, "CurrentBrightness": 100,
                                  "Level": [0, 50, 100], "Missing": null}],
        "WmiMonitorBrightnessMethods": [{"InstanceName": "DISPLAY\\P\\1_0", "Active": true}]}}})");
    auto services = Connect("root\\WMI");
    ASSERT_TRUE(services);
    const std::string path = "WmiMonitorBrightnessMethods.InstanceName=\"DISPLAY\\P\\1_0\"";
    // The brightness is passed as the text "40" and read back below as the integer 40.
    ASSERT_EQ(services->ExecMethod(path, "WmiSetBrightness", {{"Brightness", std::string("40")}}), WBEM_S_NO_ERROR);

    // Read again from the file alone, as another process reads it.
    Platform::ClearWmiClassesForTest();
    const auto panels = Query(*services, "SELECT * FROM WmiMonitorBrightness");
    ASSERT_EQ(panels.size(), 1u);
    VARIANT value;
    ASSERT_EQ(panels[0].Get("CurrentBrightness", &value), WBEM_S_NO_ERROR);
    // With the memory cleared, 40 can only come from the file; a change kept in the process would
    // have been lost and 100 would show.
    EXPECT_EQ(value.lVal, 40);
    ASSERT_EQ(panels[0].Get("Level", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.bytes, (std::vector<std::uint8_t>{0, 50, 100}));
    ASSERT_EQ(panels[0].Get("Missing", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_NULL);
    EXPECT_EQ(Text(panels[0], "InstanceName"), "DISPLAY\\P\\1_0");
    // The file is rewritten as a whole, so the neighbouring class must have survived as well.
    EXPECT_EQ(Query(*services, "SELECT * FROM WmiMonitorBrightnessMethods").size(), 1u);

    // A panel a test set stays the test's: the file keeps its value.
    Platform::SetWmiClassForTest("root\\WMI", "WmiMonitorBrightness",
                                 {WmiRow{{"InstanceName", std::string("DISPLAY\\P\\1_0")}, {"CurrentBrightness", 1}}});
    // The class is now in memory, so 70 is stored there. Once that is cleared, the file must still
    // give the 40 of the first call.
    ASSERT_EQ(services->ExecMethod(path, "WmiSetBrightness", {{"Brightness", std::string("70")}}), WBEM_S_NO_ERROR);
    Platform::ClearWmiClassesForTest();
    const auto again = Query(*services, "SELECT * FROM WmiMonitorBrightness");
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(again[0].Get("CurrentBrightness", &value), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.lVal, 40);
}

// Uses a plain TEST because the fixture would initialise COM first. It sets up its own state root
// for that reason.
TEST(WbemWithoutCom, TheLocatorNeedsACOMApartment)
{
    Platform::Testing::TempStateRoot root;
    std::unique_ptr<WbemLocator> locator;
    EXPECT_EQ(WbemLocator::Create(&locator), CO_E_NOTINITIALIZED);
    EXPECT_FALSE(locator);
    // The fixture joins the multithreaded apartment, this test a single-threaded one; a locator
    // can be created in either.
    ASSERT_EQ(Platform::CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(WbemLocator::Create(&locator), S_OK);
    Platform::CoUninitialize();
}

} // namespace
