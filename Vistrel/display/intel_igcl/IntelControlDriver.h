// The Intel control-library driver families, version 10 and version 06, twin
// bodies over a version's traits. The enumeration part owns the library
// session, the handle arrays, the capability entries and the displays found;
// the colour part programs the pipeline; the DDC part carries DDC/CI over the
// library's I2C access. The combined driver has both over one enumeration part.
#pragma once

#include "Vistrel/display/DisplayTopology.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/intel_igcl/IgclRecords.h"

#include <array>
#include <map>
#include <string>
#include <vector>

template <class V>
class IntelControlEnumDriver : public CDriver {
public:
    using Record = typename V::Record;

    IntelControlEnumDriver();
    ~IntelControlEnumDriver() override;

    BOOL EnumerateDisplays() override;
    BOOL LoadLib() override { return EnumerateDisplays(); }
    BOOL UnloadLib() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override;
    BOOL GetDriverInfo(DriverInfoRecord* record) override;
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return V::kKind; }

    // The capability query of one output: stores its capability entry, sets the
    // pipeline flags and fills the record's block positions; 0 when every block kind was found.
    Platform::Igcl::Result PixTxGetSetConfig(Record& record);

    Platform::Igcl::Result LastResult() const { return lastResult_; }
    bool HasOneDLut() const { return hasOneDLut_; }
    bool HasThreeDLut() const { return hasThreeDLut_; }
    bool HasMatrix() const { return hasMatrix_; }
    const std::array<double, 9>& LastMatrix() const { return lastMatrix_; }

protected:
    // The display's record, when it is a display of this family.
    bool ReadRecord(CDisplay* display, Record* record) const;
    const IgclCapabilityEntry* FindCapability(Platform::Igcl::OutputHandle output) const;
    // Closes the session and frees the handle arrays.
    void Release();

    Platform::Igcl::InitArgs initArgs_;
    Platform::Igcl::ApiHandle api_ = nullptr;
    Platform::Igcl::Result lastResult_ = 0;
    std::uint32_t adapterCount_ = 0;
    std::uint32_t outputCount_ = 0;
    std::vector<std::vector<Platform::Igcl::DeviceHandle>> deviceArrays_;
    std::vector<std::vector<Platform::Igcl::OutputHandle>> outputArrays_;
    std::map<DWORD, Record> displays_;
    std::vector<ActiveMonitorRecord> activeMonitors_;
    std::map<std::string, DisplayTopology::Edid> edidByModel_;
    std::map<Platform::Igcl::OutputHandle, IgclCapabilityEntry> capabilities_;
    bool hasOneDLut_ = false;
    bool hasThreeDLut_ = false;
    bool hasMatrix_ = false;
    bool hasRun_ = false;
    bool hasRunMatrix_ = false;
    bool enumerated_ = false;
    std::array<double, 9> lastMatrix_{1, 0, 0, 0, 1, 0, 0, 0, 1};

private:
    void GetPixelCapability(const Platform::Igcl::PipeGetConfig& answer, const IgclCapabilityEntry* blocks);
};

template <class V>
class IntelControlNoDdcDriver : public virtual IntelControlEnumDriver<V> {
public:
    // The staging buffer's room: 4096 samples of three channels.
    static constexpr std::size_t kStagingDoubles = 12288;
    static constexpr std::uint32_t kReadSamples = 8192;

    IntelControlNoDdcDriver();

    BOOL SetDisplayGamma(CDisplay* display, const void* lut, DWORD size) override;
    BOOL GetDisplayGamma(CDisplay* display, void* lut, DWORD size) override;
    BOOL Get1DLutSize(CDisplay* display, DWORD* count) override;
    BOOL Get3DLutSize(CDisplay* display, DWORD* count) override;
    BOOL Set3DLut(CDisplay* display, const void* table, DWORD size) override;
    BOOL SetSaturation3DLut(CDisplay* display, const void* weights, DWORD size) override;
    BOOL GetDisplayGamut(CDisplay* display, void* buffer, DWORD size) override;
    BOOL SetDisplayGamut(CDisplay* display, const void* block, DWORD size) override;

private:
    using Record = typename IntelControlEnumDriver<V>::Record;
    // The first block of a type in the output's capabilities; nullptr when none.
    static const Platform::Igcl::PixelBlock* FirstBlock(const IgclCapabilityEntry& entry, std::uint32_t type);
    // Sets one 3D table of N^3 entries; the library's answer.
    Platform::Igcl::Result WriteThreeDLut(const Record& record, const Platform::Igcl::PixelBlock& block,
                                          std::vector<Platform::Igcl::ThreeDLutColor>& table);

    std::vector<double> staging_ = std::vector<double>(kStagingDoubles, 0.0);
};

template <class V>
class IntelControlDdcDriver : public virtual IntelControlEnumDriver<V> {
public:
    static constexpr std::size_t kMaxPacket = 512;

    IntelControlDdcDriver();

    [[nodiscard]] BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override;
    [[nodiscard]] BOOL CheckDdcSupport(CDisplay* display) override;

private:
    using Record = typename IntelControlEnumDriver<V>::Record;
    BOOL Write(const Record& record, const BYTE* data, std::size_t length);
};

template <class V>
class IntelControlDriver final : public IntelControlNoDdcDriver<V>, public IntelControlDdcDriver<V> {
public:
    IntelControlDriver();
};

using CIntelControl10EnumDriver = IntelControlEnumDriver<Igcl10>;
using CIntelControl10NODDCDriver = IntelControlNoDdcDriver<Igcl10>;
using CIntelControl10DDCDriver = IntelControlDdcDriver<Igcl10>;
using CIntelControl10Driver = IntelControlDriver<Igcl10>;
using CIntelControl06EnumDriver = IntelControlEnumDriver<Igcl06>;
using CIntelControl06NODDCDriver = IntelControlNoDdcDriver<Igcl06>;
using CIntelControl06DDCDriver = IntelControlDdcDriver<Igcl06>;
using CIntelControl06Driver = IntelControlDriver<Igcl06>;

extern template class IntelControlEnumDriver<Igcl10>;
extern template class IntelControlEnumDriver<Igcl06>;
extern template class IntelControlNoDdcDriver<Igcl10>;
extern template class IntelControlNoDdcDriver<Igcl06>;
extern template class IntelControlDdcDriver<Igcl10>;
extern template class IntelControlDdcDriver<Igcl06>;
extern template class IntelControlDriver<Igcl10>;
extern template class IntelControlDriver<Igcl06>;
