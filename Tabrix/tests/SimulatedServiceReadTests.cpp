/*
 * Runs the reads against a simulated service in the same process, so the values come from a whole
 * machine's table instead of written replies. The table held by the fixture's service is the
 * reference for the raw data and the structures, and its knobs make commands fail or answer with
 * nothing.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Json.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/SimulatedService.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Simulators::Service::SimulatedService;

class SimulatedServiceReadTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { Simulators::Service::InstallServiceInProcess(service); }

    SimulatedService service;
};

TEST_F(SimulatedServiceReadTest, RawDataAndStructuresAreTheMachinesTable)
{
    EXPECT_EQ(Items(Statics()->ReadRawData()), service.Smbios().RawData());

    std::vector<std::vector<std::uint8_t>> boards;
    for (const auto& structure : service.Smbios().OfType(2))
        boards.push_back(structure.Bytes());
    // Without this count two empty lists would compare equal below and prove nothing.
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(StructureBytes(Statics()->ReadType(2)), boards);
}

TEST_F(SimulatedServiceReadTest, FieldsOfEveryStructureOfAType)
{
    EXPECT_EQ(Items(Statics()->ReadString(2, 5)), (std::vector<std::u16string>{u"K14 Main Board", u"K14 IO Board"}));
    EXPECT_EQ(Items(Statics()->ReadString(1, 4)), std::vector<std::u16string>{u"Norvik"});
    EXPECT_EQ(Items(Statics()->ReadByte(0, 20)), std::vector<std::uint8_t>{1});
    EXPECT_EQ(Items(Statics()->ReadWord(2, 11)), (std::vector<std::uint16_t>{4, 4}));
    EXPECT_EQ(Items(Statics()->ReadDWord(0, 10)), std::vector<std::uint32_t>{0x0B7E9890u});
    // Index 10 gives the same number at both widths, so the upper 32 bits of the quadword are
    // zero.
    EXPECT_EQ(Items(Statics()->ReadQWord(0, 10)), std::vector<std::uint64_t>{0x0B7E9890u});
}

TEST_F(SimulatedServiceReadTest, StructureWithoutTheFieldFailsTheRead)
{
    // The second board names no manufacturer: "instance" is 2 but member "2" is absent.
    EXPECT_EQ(FailureOf([] { Statics()->ReadString(2, 4); }).code, Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND);
}

TEST_F(SimulatedServiceReadTest, ServiceRefusalGivesAnEmptyList)
{
    // A refusal by the service is an empty list, while a missing member in an accepted reply fails
    // the read, as in the test above.
    EXPECT_EQ(Statics()->ReadType(99)->Size(), 0u);      // no structure of that type
    EXPECT_EQ(Statics()->ReadWord(1, 4000)->Size(), 0u); // index past every structure

    // No command is named, so the status covers both reads below.
    service.Knobs().SetCommandStatus("NorvikSysInfoRpcEndpoint", "SMBiosService", std::nullopt, 0x20000002);
    EXPECT_EQ(Statics()->ReadRawData()->Size(), 0u);
    EXPECT_EQ(Statics()->ReadString(1, 4)->Size(), 0u);

    // Cleared first, because a refusal still in force would give an empty list too and hide what
    // the empty reply does.
    service.Knobs().Clear();
    service.Knobs().SetEmptyReply("NorvikSysInfoRpcEndpoint", "SMBiosService", 3);
    EXPECT_EQ(Statics()->ReadString(1, 4)->Size(), 0u) << "an empty reply is no JSON object";
}

} // namespace
} // namespace Tabrix
