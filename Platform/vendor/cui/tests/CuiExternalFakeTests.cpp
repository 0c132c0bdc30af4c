/*
 * Drives the simulated Intel display object through COM, as a client would, and checks its answers
 * against the simulated machine. Each test starts from a fresh machine and an object created from
 * its registered class, then passes byte blocks whose fields sit at the offsets of CuiBlocks.h.
 * Results are checked in two places: in what the call returns, and in the machine's monitor or the
 * call log. The machine has to be current before a monitor id is looked up, because ids come from
 * its adapters.
 */
#include "Platform/vendor/cui/CuiExternalFake.h"

#include "Platform/com/ComClasses.h"
#include "Platform/com/ComRuntime.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Platform/vendor/cui/CuiExternal.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform::Cui {
namespace {

// An Intel adapter with a speaking monitor on DISPLAY1 and a discrete adapter
// whose monitor the object must not see.
SimulatedMachine IntelMachine()
{
    SimulatedMachine machine;
    auto monitor = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
    monitor.ddc = MakeSpeakingDdc("Panel");
    monitor.ddc.capabilities = "(vcp(10 60(0F 11) DF)mccs_ver(2.1))";
    monitor.ddc.readMs = 0;
    auto& intel = Simulators::AddAdapter(machine, Simulators::MakeAdapter("igpu", "Intel", 0x8086, 0x9A49, 0));
    intel.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, monitor));
    auto& other = Simulators::AddAdapter(machine, Simulators::MakeAdapter("dgpu", "Other", 0x10DE, 0x25A2, 0));
    // Both adapters carry the same monitor, so only the vendor id, 0x8086 against 0x10DE, can
    // decide which one is enumerated.
    other.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, monitor));
    return machine;
}

// Holds one interface reference and the Intel monitor's id for each test. SetUp goes in dependency
// order: machine, COM, class registration, object, id.
class CuiExternalFakeTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetCurrentMachine(IntelMachine()));
        ASSERT_TRUE(SUCCEEDED(CoInitialize()));
        InstallCuiExternal();
        GUID clsid;
        ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ICUIExternal8::IID,
                                   reinterpret_cast<void**>(&cui_)),
                  S_OK);
        id_ = CuiMonitorId("\\\\.\\DISPLAY1", 0);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion stops SetUp early, so the pointer may still be
        // null. The reference is given back before COM is shut down.
        if (cui_) {
            cui_->Release();
        }
        CoUninitialize();
        ResetDdcCiBus();
    }

    ICUIExternal8* cui_ = nullptr;
    DWORD id_ = 0;
};

TEST_F(CuiExternalFakeTest, EnumeratesOnlyTheIntelAdaptersMonitorsWithTheirEdid)
{
    DWORD monitorId = 0, status = 0;
    EXPECT_EQ(cui_->EnumActiveDevices(Bstr::FromUtf8("\\\\.\\DISPLAY1"), 0, &monitorId, &status), S_OK);
    EXPECT_EQ(monitorId, id_);
    EXPECT_NE(id_, 0u);
    // Running past the last monitor gives S_FALSE, a success code, so a caller must compare with
    // S_OK and not use SUCCEEDED to end its loop. DISPLAY2 gives the same answer at index 0.
    EXPECT_EQ(cui_->EnumActiveDevices(Bstr::FromUtf8("\\\\.\\DISPLAY1"), 1, &monitorId, &status), S_FALSE);
    EXPECT_EQ(cui_->EnumActiveDevices(Bstr::FromUtf8("\\\\.\\DISPLAY2"), 0, &monitorId, &status), S_FALSE);

    std::vector<BYTE> block(EdidBlock::kSize);
    // GetDeviceData has no monitor parameter; the id travels inside the block. The block number
    // stays 0 from the zeroed vector, which asks for the first 128 bytes of the EDID.
    PutU32(block.data(), EdidBlock::kMonitorId, id_);
    // Starts non-zero so that the later check proves the call wrote the error value.
    DWORD error = 7;
    ASSERT_EQ(cui_->GetDeviceData(&Kind::Edid, EdidBlock::kSize, block.data(), &error), S_OK);
    EXPECT_EQ(error, 0u);
    const auto& edid = CurrentMachine()->FindMonitor("panel")->edid;
    EXPECT_TRUE(std::equal(edid.begin(), edid.begin() + 128, block.begin() + EdidBlock::kData));
    PutU32(block.data(), EdidBlock::kBlockNumber, 1);
    EXPECT_LT(cui_->GetDeviceData(&Kind::Edid, EdidBlock::kSize, block.data(), &error), 0);
}

TEST_F(CuiExternalFakeTest, I2CTransfersReachTheMonitorsDdcCiBus)
{
    std::vector<BYTE> write(I2CBlock::kSize);
    PutU32(write.data(), I2CBlock::kMonitorId, id_);
    PutU32(write.data(), I2CBlock::kOperation, I2CBlock::kWrite);
    // The length counts 0x82, 0x01 and 0x10 but not the checksum that follows them.
    PutU32(write.data(), I2CBlock::kLength, 3);
    PutU32(write.data(), I2CBlock::kAddress, 0x6E);
    PutU32(write.data(), I2CBlock::kSecondAddress, 0x51);
    write[I2CBlock::kFlag] = 2;
    // A DDC/CI request to read control 0x10: 0x82 is 0x80 plus two message bytes, and 0x01 is the
    // read command. The checksum XORs both addresses with the message, giving 0xAC here.
    const BYTE payload[] = {0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10};
    std::copy(std::begin(payload), std::end(payload), write.begin() + I2CBlock::kData);
    DWORD error = 0;
    ASSERT_EQ(cui_->SetDeviceData(&Kind::I2C, I2CBlock::kSize, write.data(), &error), S_OK);

    std::vector<BYTE> read(I2CBlock::kSize);
    PutU32(read.data(), I2CBlock::kMonitorId, id_);
    PutU32(read.data(), I2CBlock::kOperation, I2CBlock::kRead);
    PutU32(read.data(), I2CBlock::kLength, 12);
    // The write address 0x6E with its lowest bit set, which marks an I2C read. The reply answers
    // the request written before, so the order of the two transfers matters.
    PutU32(read.data(), I2CBlock::kAddress, 0x6F);
    ASSERT_EQ(cui_->GetDeviceData(&Kind::I2C, I2CBlock::kSize, read.data(), &error), S_OK);
    const BYTE* reply = read.data() + I2CBlock::kData;
    EXPECT_EQ(reply[0], 0x6E);
    // 0x80 plus eight message bytes. The control code follows at index 4, and the low byte of the
    // current value is at index 9.
    EXPECT_EQ(reply[1], 0x88);
    EXPECT_EQ(reply[4], 0x10);
    EXPECT_EQ(reply[9], 50); // the brightness the machine holds

    PutU32(write.data(), I2CBlock::kLength, 131); // payload and checksum pass the data room
    EXPECT_LT(cui_->SetDeviceData(&Kind::I2C, I2CBlock::kSize, write.data(), &error), 0);
}

TEST_F(CuiExternalFakeTest, MccsAnswersFromTheMonitorsControlsAndCapabilities)
{
    DWORD handle = 0, error = 0, value = 0;
    ASSERT_EQ(cui_->OpenMccsHandle(id_, &handle, &error), S_OK);
    EXPECT_EQ(cui_->GetVcpMaximum(handle, 0x10, 2, &value, &error), S_OK);
    EXPECT_EQ(value, 100u);
    EXPECT_EQ(cui_->SetVcpValue(handle, 0x10, 2, 30, &error), S_OK);
    EXPECT_EQ(cui_->GetVcpCurrent(handle, 0x10, 2, &value, &error), S_OK);
    EXPECT_EQ(value, 30u);
    // The write must change the machine's own control, not just a copy that the object reads back.
    EXPECT_EQ(CurrentMachine()->FindMonitor("panel")->ddc.FindControl(0x10)->current, 30);

    std::vector<BYTE> query(MccsQuery::kSize);
    PutU32(query.data(), MccsQuery::kRequest, MccsQuery::kListCodes);
    PutU32(query.data(), MccsQuery::kHandle, handle);
    ASSERT_EQ(cui_->GetDeviceData(&Kind::Mccs, MccsQuery::kSize, query.data(), &error), S_OK);
    ASSERT_EQ(GetU32(query.data(), MccsQuery::kCount), 3u);
    // Codes are four-byte values in the capability string's order, 10, 60, DF, so offset 4 holds
    // the second.
    EXPECT_EQ(GetU32(query.data(), MccsQuery::kCodes + 4), 0x60u);
    // The same block is reused, so the handle written earlier still applies.
    PutU32(query.data(), MccsQuery::kRequest, MccsQuery::kListValues);
    PutU32(query.data(), MccsQuery::kCode, 0x60);
    ASSERT_EQ(cui_->GetDeviceData(&Kind::Mccs, MccsQuery::kSize, query.data(), &error), S_OK);
    ASSERT_EQ(GetU32(query.data(), MccsQuery::kCount), 2u);
    EXPECT_EQ(GetU32(query.data(), MccsQuery::kValues + 4), 0x11u);

    EXPECT_EQ(cui_->CloseMccsHandle(handle), S_OK);
    // A handle closes once; closing it again or reading through it gives E_HANDLE.
    EXPECT_EQ(cui_->CloseMccsHandle(handle), E_HANDLE);
    EXPECT_EQ(cui_->GetVcpMaximum(handle, 0x10, 2, &value, &error), E_HANDLE);
    EXPECT_EQ(CuiOpenMccsHandles(), 0u);
}

TEST_F(CuiExternalFakeTest, AnAnswerKnobTakesOverOneMethodOrOneDataKindAndEveryCallIsLogged)
{
    // The kind narrows the answer to Csc writes, so the Color write through the same method still
    // succeeds.
    SetCuiAnswer(44, E_ACCESSDENIED, Kind::Csc);
    std::vector<BYTE> csc(CscBlock::kSize);
    PutU32(csc.data(), CscBlock::kReserved, id_);
    DWORD error = 0;
    EXPECT_EQ(cui_->SetDeviceData(&Kind::Csc, CscBlock::kSize, csc.data(), &error), E_ACCESSDENIED);
    EXPECT_EQ(cui_->SetDeviceData(&Kind::Color, ColorBlock::kSize, std::vector<BYTE>(56).data(), &error), S_OK);
    SetCuiAnswer(13, S_FALSE);
    DWORD handle = 0;
    EXPECT_EQ(cui_->OpenMccsHandle(id_, &handle, &error), S_FALSE);

    // A call answered by the knob is logged too, with its block as passed. The kind filter leaves
    // out the Color write.
    const auto writes = CuiCallsOf(44, Kind::Csc);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].block, csc);
    EXPECT_EQ(CuiCallsOf(13).size(), 1u);
}

TEST_F(CuiExternalFakeTest, AnObjectWithoutTheInterfaceAnswersOnlyIUnknown)
{
    // Registers the class again over SetUp's registration; cui_ still holds the object created
    // earlier.
    InstallCuiExternal({.offersInterface = false});
    GUID clsid;
    ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(kProgId, &clsid)));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ICUIExternal8::IID, &object), E_NOINTERFACE);
    // Creation through IUnknown succeeds, so the refusal above concerns the interface and not the
    // class.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, WinRT::IUnknown::IID, &object), S_OK);
    static_cast<WinRT::IUnknown*>(object)->Release();
}

} // namespace
} // namespace Platform::Cui
