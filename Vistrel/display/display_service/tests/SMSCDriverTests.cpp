/*
 * Runs CSMSCDriver against a simulated machine and a simulated pipe service, and checks its
 * results together with the traffic the service records. SetUp installs four monitors; a test then
 * starts the service before it makes the driver, because the constructor connects at once. Tests
 * that compare exact traffic call NewTraffic once to drop what came before and again after the
 * step they examine. Time stands still except for the driver's waits and explicit advances of the
 * test clock.
 */
#include "Vistrel/display/display_service/SMSCDriver.h"

#include "Vistrel/display/display_service/DravikPipes.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/machine/Edid.h"
#include "Simulators/display_service/DravikPipeService.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using DisplayTesting::DisplaySdkTest;
using DisplayTesting::FakeDisplay;
using Simulators::DisplayService::DravikKnobs;
using Simulators::DisplayService::DravikPipeService;
using Bytes = std::vector<BYTE>;

// The serial request as the traffic shows it. 84 is 0x80 plus the four bytes that follow, and F9
// is the XOR of 6E, 51, 84, E2, A0, 00 and 00; the leading 6E counts although it is not sent
// through the pipe.
constexpr const char* kSerialRead = "51 84 E2 A0 00 00 F9";

struct ServiceMonitorRow {
    const char* id;
    const char* pnp;
    std::uint16_t productCode;
    std::uint32_t serial;
    std::uint16_t mccsVersion = 0x0201;
};

Platform::MachineMonitor MakeServiceMonitor(const ServiceMonitorRow& row)
{
    auto monitor = Simulators::MakeMonitor(row.id, row.pnp, row.productCode, row.id);
    monitor.serialNumber = row.serial;
    // The serial number is changed after MakeMonitor, so the EDID has to be rebuilt to carry it.
    Platform::RebuildEdid(monitor);
    monitor.ddc = Platform::MakeSpeakingDdc(row.id);
    // The text the service reads must equal the serial in the EDID, since the driver pairs
    // monitors with service displays by that agreement.
    monitor.ddc.serialText = std::to_string(row.serial);
    // 0xDF is the control that CheckDdcSupport asks for, so this value decides whether DDC counts
    // as supported.
    monitor.ddc.FindControl(0xDF)->current = row.mccsVersion;
    monitor.ddc.readMs = 20; // answers within the driver's 20 ms wait
    return monitor;
}

// A display of another driver, whose vendor record holds an EDID at `offset`.
class VendorDisplay : public FakeDisplay {
public:
    VendorDisplay(std::size_t size, std::size_t offset, const Bytes& edid) : FakeDisplay(kKindAmd, 0x10001), record_(size)
    {
        // Nothing checks the bounds here, so the caller must choose a size that holds the EDID:
        // 128 bytes at offset 20 end at 148, within a record of 156.
        std::copy(edid.begin(), edid.end(), record_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    BOOL GetVendorRecord(void* buffer, DWORD size) const override
    {
        // Copies no more than the smaller of the two sizes, so a short buffer is not overrun.
        std::memcpy(buffer, record_.data(), std::min<std::size_t>(size, record_.size()));
        return TRUE;
    }

private:
    Bytes record_;
};

class NamedDriver : public DisplayTesting::BusDriver {
public:
    explicit NamedDriver(const char* name) { driverName_ = name; }
};

class SMSCDriverTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        // The service answers on threads of its own: the clock moves only with the driver's waits.
        TestClock().SetAutoAdvance(false);
        // "stranger" has the listed maker's letters but an unlisted product code, and "plain"
        // another maker's letters. Only the first and third monitors should therefore be found.
        Use({{"first", "NRV", 0x2701, 1001}, {"stranger", "NRV", 0x9999, 3003}, {"second", "NRV", 0x3201, 2002},
             {"plain", "NVK", 0x4E21, 4004}});
    }
    void TearDown() override
    {
        // The service has threads of its own, so it is stopped before the base fixture is torn
        // down.
        service_.Stop();
        DisplaySdkTest::TearDown();
    }

    // Replaces the whole machine. Outputs are numbered from 1 in row order, so the third row
    // becomes output 3.
    void Use(const std::vector<ServiceMonitorRow>& rows)
    {
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "GPU", 0x10DE, 0x2520, 0));
        int number = 1;
        for (const auto& row : rows) {
            adapter.outputs.push_back(Simulators::MakeOutput(number++, RECT{}, MakeServiceMonitor(row)));
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    }

    // A failed ASSERT in a helper leaves only the helper, so the calling test would run on after
    // recording the failure.
    void StartService(DravikKnobs knobs = {})
    {
        service_.SetKnobs(std::move(knobs));
        ASSERT_TRUE(service_.Start());
    }

    // The traffic since the last call.
    std::vector<std::string> NewTraffic()
    {
        const auto all = service_.Traffic();
        // If the log is shorter than what was already seen, the clamp gives an empty result and
        // not an iterator past the end.
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

    static std::size_t Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // Only the service number is filled in, because that is what the pipe calls address; commands
    // can then be tested without matching the display first.
    std::shared_ptr<FakeDisplay> ServiceDisplay(DWORD serviceNumber)
    {
        ServiceDisplayRecord record;
        record.serviceNumber = serviceNumber;
        auto display = std::make_shared<FakeDisplay>(kKindAmd, 0x10001);
        display->SetMonitorInfo(record.ToBytes().data());
        return display;
    }

    // The id must name a monitor of the current machine, since the result of the lookup is
    // dereferenced unchecked.
    static Bytes EdidOf(const char* id)
    {
        return Platform::CurrentMachine()->FindMonitor(id)->edid;
    }

    DravikPipeService service_;
    std::size_t seen_ = 0;
};

TEST_F(SMSCDriverTest, FindsTheListedMonitorsByTheSerialTheServiceReads)
{
    StartService();
    CSMSCDriver driver;
    // The service counts the unlisted NRV monitor as its display 2, so it reports three displays
    // while the driver keeps two.
    EXPECT_EQ(driver.ServiceDisplayCount(), 3u);
    const auto displays = driver.ServiceDisplays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].key, 0x10001u);
    EXPECT_EQ(displays[0].monitorNumber, 1u);
    EXPECT_EQ(displays[0].serviceNumber, 1u);
    EXPECT_EQ(displays[0].monitorId, "NRV2701");
    EXPECT_EQ(displays[0].serial, "1001");
    // The upper half of the key counts the displays found, not the monitors: this one is monitor 3
    // but the second found, hence 0x20001.
    EXPECT_EQ(displays[1].key, 0x20001u);
    EXPECT_EQ(displays[1].monitorNumber, 3u);
    EXPECT_EQ(displays[1].serviceNumber, 3u);
    EXPECT_EQ(displays[1].monitorId, "NRV3201");
    EXPECT_EQ(Bytes(displays[1].edid.begin(), displays[1].edid.end()), EdidOf("second"));
    // The unlisted NRV monitor is never asked for: "first" asks display 1, "second" displays 1 to 3.
    const auto traffic = NewTraffic();
    // Two requests to display 1 show that the search for each monitor starts again from 1.
    EXPECT_EQ(Count(traffic, std::string("write 1 ") + kSerialRead), 2u);
    EXPECT_EQ(Count(traffic, std::string("write 2 ") + kSerialRead), 1u);
    EXPECT_EQ(Count(traffic, std::string("write 3 ") + kSerialRead), 1u);
    // Shows that the search closed every SetupApi handle it opened.
    EXPECT_EQ(Platform::OpenSetupApiHandles(), 0u);
}

TEST_F(SMSCDriverTest, ACountAboveEightOrNoNumberGivesNoDisplays)
{
    // One number over the limit, one below zero and one text that is no number; the driver has to
    // turn each into a count of 0.
    for (const char* answer : {"9", "-1", "many"}) {
        service_.Stop();
        StartService(DravikKnobs{answer, false});
        NewTraffic();
        CSMSCDriver driver;
        EXPECT_EQ(driver.ServiceDisplayCount(), 0u) << answer;
        EXPECT_TRUE(driver.ServiceDisplays().empty()) << answer;
        // Lock is still paired with its closing message after a rejected count, and no control 200
        // appears, so no serial was requested.
        EXPECT_EQ(NewTraffic(), (std::vector<std::string>{"control 202", "message EnumDisplays", "control 202",
                                                          "message Lock", "control 202", "message GPIO12_0"}))
            << answer;
    }
}

TEST_F(SMSCDriverTest, AMonitorWithoutSerialDescriptorIsServiceDisplayOne)
{
    auto machine = *Platform::CurrentMachine();
    auto& monitor = machine.adapters[0].outputs[2].monitors[0];
    // The last of the four 18-byte descriptors starts at 54 + 3 * 18 = 108, and its byte 3 holds
    // the type.
    monitor.edid[108 + 3] = 0xFE; // the serial descriptor becomes a text descriptor
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    StartService();
    CSMSCDriver driver;
    const auto displays = driver.ServiceDisplays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[1].monitorId, "NRV3201");
    EXPECT_EQ(displays[1].serial, "");
    // With no serial to compare, the monitor gets number 1, although its serial would lead to 3.
    EXPECT_EQ(displays[1].serviceNumber, 1u);
}

TEST_F(SMSCDriverTest, NestedLocksSendLockTwiceAndGpioOnce)
{
    StartService();
    CSMSCDriver driver;
    // Drops the traffic of the constructor, which sends a lock pair of its own.
    NewTraffic();
    EXPECT_TRUE(driver.Lock());
    EXPECT_TRUE(driver.Lock());
    EXPECT_TRUE(driver.Unlock());
    EXPECT_TRUE(driver.Unlock());
    EXPECT_EQ(NewTraffic(), (std::vector<std::string>{"control 202", "message Lock", "control 202", "message Lock",
                                                      "control 202", "message GPIO12_0"}));
}

TEST_F(SMSCDriverTest, SendCommandNoCrcDropsTheSourceAddressAndAddsTheChecksum)
{
    StartService();
    CSMSCDriver driver;
    auto display = ServiceDisplay(1);
    NewTraffic();
    const Bytes packet = {0x6E, 0x51, 0x82, 0x01, 0xDF};
    // The leading 6E is not sent on but still enters the checksum: 6E ^ 51 ^ 82 ^ 01 ^ DF is 63.
    EXPECT_TRUE(driver.SendCommandNoCrc(display.get(), packet.data(), static_cast<DWORD>(packet.size())));
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "%02X", 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF);
    // The write has to lie between Lock and the closing message, and each pipe call follows its
    // own control: 202 for messages, 200 for writes.
    EXPECT_EQ(NewTraffic(), (std::vector<std::string>{"control 202", "message Lock", "control 200",
                                                      std::string("write 1 51 82 01 DF ") + checksum, "control 202",
                                                      "message GPIO12_0"}));

    // The reply is read after control 201, starting with the monitor's source address.
    TestClock().Advance(Platform::Milliseconds(20));
    Bytes reply(28, 0);
    EXPECT_TRUE(driver.GetData(display.get(), reply.data(), static_cast<DWORD>(reply.size())));
    // 88 is 0x80 plus eight bytes of content; 02 marks a reply to a control request, 00 means no
    // error, and DF repeats the control asked for.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 5), (Bytes{0x6E, 0x88, 0x02, 0x00, 0xDF}));
    const auto reads = NewTraffic();
    // An ASSERT, because the next lines index the first two entries.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0], "control 201");
    EXPECT_EQ(reads[1], "read 1 28");
}

struct VersionCase {
    std::uint16_t version;
    bool supported;
    // How often the driver is expected to ask for the version before it settles on an answer.
    std::size_t requests;
};

// GoogleTest finds this by argument-dependent lookup and prints the version in place of the raw
// bytes of the case.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "MCCS version 0x" << std::hex << c.version; }

class SMSCDriverVersionTest : public SMSCDriverTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SMSCDriverVersionTest, DdcIsSupportedForMccsOneToThree)
{
    // Replaces the four monitors from SetUp by a single one with the version under test.
    Use({{"first", "NRV", 0x2701, 1001, GetParam().version}});
    StartService();
    CSMSCDriver driver;
    auto display = ServiceDisplay(1);
    display->SetDisplayIndex(2);
    // Starting from FALSE, a TRUE afterwards can only come from CheckDdcSupport.
    display->SetDdcSupported(FALSE);
    NewTraffic();
    EXPECT_EQ(driver.CheckDdcSupport(display.get()), GetParam().supported ? TRUE : FALSE);
    EXPECT_EQ(display->IsDdcSupported(), GetParam().supported ? TRUE : FALSE);
    // The answer must also reach the cache record at the display's index, which was set to 2
    // above.
    EXPECT_EQ(Record(2)[DisplayCache::kDdcFlag], GetParam().supported ? 1 : 0);
    EXPECT_EQ(Count(NewTraffic(), "write 1 51 82 01 DF 63"), GetParam().requests);
}

// The high byte is the major version: 2 and 3 are accepted on the first request, while 4 and 0 are
// asked for three times before the driver gives up.
INSTANTIATE_TEST_SUITE_P(Versions, SMSCDriverVersionTest,
                         ::testing::Values(VersionCase{0x0201, true, 1}, VersionCase{0x0300, true, 1},
                                           VersionCase{0x0400, false, 3}, VersionCase{0x0000, false, 3}));

// Whoever takes a Dravik pipe name first would get the DDC/CI traffic and feed
// back counts and serials: only the process the manager names for the service is served.
TEST_F(SMSCDriverTest, APipeServerThatIsNotTheServicesProcessGetsNothing)
{
    StartService();
    // Set before the driver is made, because the constructor already talks to the service. The
    // pipes still have a server, but the manager now names a different process.
    Platform::SetServiceKnobForTest(Lumira::Dravik::ServiceName, Platform::ServiceKnob::OtherProcess);
    CSMSCDriver driver;
    EXPECT_EQ(driver.ServiceDisplayCount(), 0u);
    auto display = ServiceDisplay(1);
    const Bytes packet = {0x51, 0x82, 0x01, 0xDF};
    EXPECT_FALSE(driver.SendCommand(display.get(), packet.data(), static_cast<DWORD>(packet.size())));
    Bytes reply(28, 0xAA);
    EXPECT_FALSE(driver.GetData(display.get(), reply.data(), static_cast<DWORD>(reply.size())));
    // Controls go out before the pipe's server is checked, so they are expected here; a message,
    // write or read line would mean that data reached the wrong process. rfind with position 0
    // tests for the prefix.
    for (const auto& line : NewTraffic()) {
        EXPECT_EQ(line.rfind("control ", 0), 0u) << line;
    }
}

TEST_F(SMSCDriverTest, WithoutTheServiceNothingIsSentAndLoadingStillSucceeds)
{
    CSMSCDriver driver;
    EXPECT_EQ(driver.ServiceDisplayCount(), 0u);
    auto display = ServiceDisplay(1);
    const Bytes packet = {0x51, 0x82, 0x01, 0xDF};
    EXPECT_FALSE(driver.SendCommand(display.get(), packet.data(), static_cast<DWORD>(packet.size())));
    // Unlock reports TRUE although its message reached nobody.
    EXPECT_TRUE(driver.Unlock());
}

// A failed read answered true, and the caller took the buffer it passed in for the monitor's reply.
TEST_F(SMSCDriverTest, AFailedReadIsFalseAndLeavesTheBuffer)
{
    // The missing first value leaves the normal count in place, as the 3 below shows; the second
    // makes reads fail while messages and writes still work.
    StartService(DravikKnobs{std::nullopt, true});
    CSMSCDriver driver;
    auto display = ServiceDisplay(1);
    const Bytes packet = {0x51, 0x82, 0x01, 0xDF};
    EXPECT_TRUE(driver.SendCommand(display.get(), packet.data(), static_cast<DWORD>(packet.size())));
    // The one non-zero byte makes a cleared buffer show up in the comparison as well as an
    // overwritten one.
    Bytes reply = {0x00, 0x00, 0x00, 0xDF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes before = reply;
    EXPECT_FALSE(driver.GetData(display.get(), reply.data(), static_cast<DWORD>(reply.size())));
    EXPECT_EQ(reply, before);
    EXPECT_FALSE(driver.CheckDdcSupport(display.get()));
    // Nor does a serial read that failed pass as an empty serial that matches display 1.
    EXPECT_EQ(driver.ServiceDisplayCount(), 3u);
    // The count came by message, but each match needs a serial read, and those all fail.
    EXPECT_TRUE(driver.ServiceDisplays().empty());
}

TEST_F(SMSCDriverTest, AMonitorWhoseEdidCannotBeReadIsPassedOver)
{
    Platform::SetSetupApiKnobForTest(Platform::SetupApiKnob::NoHardwareKey, "first");
    StartService();
    CSMSCDriver driver;
    const auto displays = driver.ServiceDisplays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].monitorId, "NRV3201");
    // The monitor passed over uses up no key, so "second" gets the first one here and not 0x20001.
    EXPECT_EQ(displays[0].key, 0x10001u);
}

TEST_F(SMSCDriverTest, OtherDriversDisplaysTakeTheServiceRecordWithTheirEdid)
{
    StartService();
    CSMSCDriver driver;
    NamedDriver amd("ATI3 API");
    NamedDriver intel("INTEL DDC API");
    NamedDriver other("GDI API");

    // The place of the EDID in the vendor record depends on the driver: offset 20 of 156 bytes
    // here, 574 of 712 for the Intel display below.
    VendorDisplay amdDisplay(156, 20, EdidOf("second"));
    amdDisplay.SetDriver(&amd);
    EXPECT_TRUE(driver.MatchServiceDisplay(&amdDisplay));
    std::array<BYTE, ServiceDisplayRecord::kSize> info{};
    amdDisplay.GetMonitorInfo(info.data());
    // A match replaces the display's monitor info with the service record, which gives later
    // commands the number to address.
    EXPECT_EQ(ServiceDisplayRecord::FromBytes(info).serviceNumber, 3u);
    EXPECT_EQ(ServiceDisplayRecord::FromBytes(info).key, 0x20001u);

    VendorDisplay intelDisplay(712, 574, EdidOf("first"));
    intelDisplay.SetDriver(&intel);
    EXPECT_TRUE(driver.MatchServiceDisplay(&intelDisplay));
    intelDisplay.GetMonitorInfo(info.data());
    EXPECT_EQ(ServiceDisplayRecord::FromBytes(info).serviceNumber, 1u);

    VendorDisplay unknown(156, 20, EdidOf("plain"));
    unknown.SetDriver(&amd);
    EXPECT_FALSE(driver.MatchServiceDisplay(&unknown));
    unknown.SetDriver(&other);
    // The same display is refused under "ATI3 API" but accepted under this name, so its EDID does
    // not decide here.
    EXPECT_TRUE(driver.MatchServiceDisplay(&unknown));
}

TEST_F(SMSCDriverTest, NvidiaDisplaysAreTakenByTheirEdidHeaderAlone)
{
    NamedDriver nvidia("NV3 API");
    // No service is started, so the answers below cannot rest on a list of service displays.
    CSMSCDriver driver;
    const struct {
        Bytes start;
        BOOL taken;
    } cases[] = {{{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, TRUE},
                 {{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, TRUE},
                 {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, FALSE}};
    for (const auto& c : cases) {
        // Only eight bytes are placed at offset 16; the rest of the record is zero, so there is no
        // model or serial to match.
        VendorDisplay display(392, 16, c.start);
        display.SetDriver(&nvidia);
        EXPECT_EQ(driver.MatchServiceDisplay(&display), c.taken);
    }
}

TEST_F(SMSCDriverTest, TheDisplaySystemGivesOneServiceDriver)
{
    // Must come first: the service driver is made on first use and connects at that moment.
    StartService();
    DisplayTesting::BusDriver bus;
    CDriver* service = bus.GetServiceDriver();
    ASSERT_NE(service, nullptr);
    // A second request must return the same object, not a new connection.
    EXPECT_EQ(bus.GetServiceDriver(), service);
    EXPECT_EQ(service->GetDriverKind(), kKindService);
    std::string name;
    service->GetDriverName(&name);
    EXPECT_EQ(name, "DOVA DRAVIK API");
    DriverInfoRecord info;
    EXPECT_TRUE(service->GetDriverInfo(&info));
    EXPECT_EQ(info.apiNumber, 5u);
    EXPECT_EQ(info.capabilityMask, 0x5C60Bu);
    EXPECT_EQ(static_cast<CSMSCDriver*>(service)->ServiceDisplays().size(), 2u);
}

} // namespace
