/*
 * Reads and writes gamma ramps, 3D tables and colour matrices through the control library's pixel
 * transformation calls. Each public method takes the object lock, checks the feature flag and
 * arguments, reads the display's record and finds the capability entry of its output. A block from
 * that entry is copied, pointed at local data and sent, so the cached entry itself is not changed.
 * Callers pass gamma samples interleaved by channel while the library uses one plane per channel,
 * and the gamma methods convert between the two.
 */
#include "Vistrel/display/intel_igcl/IntelControlDriver.h"

#include "Platform/core/ConsoleOutput.h"

#include "Vistrel/display/Display.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/intel_igcl/IgclBinding.h"
#include "Vistrel/display/intel_igcl/PartialSaturation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

using namespace Platform::Igcl;

namespace {

// Samples per channel the staging buffer holds.
constexpr std::uint32_t kMaxWriteSamples = 4096;
// The largest 3D table side a library may report.
constexpr std::uint32_t kMax3DSide = 256;

} // namespace

template <class V>
IntelControlNoDdcDriver<V>::IntelControlNoDdcDriver()
{
    this->driverName_ = V::kNoDdcName;
}

// Returns the first block of the given type, or null. The pointer leads into the entry's own
// vector, so it is good only while that entry is unchanged, which is why callers use it under the
// object lock.
template <class V>
const PixelBlock* IntelControlNoDdcDriver<V>::FirstBlock(const IgclCapabilityEntry& entry, std::uint32_t type)
{
    for (const auto& block : entry.blocks) {
        if (block.BlockType == type) {
            return &block;
        }
    }
    return nullptr;
}

// Writes a table of doubles to the first 1D LUT, or in version 10 to the last LUT of a run that
// starts there. The sample count comes from the chosen block, not from the caller, and size is in
// bytes.
template <class V>
BOOL IntelControlNoDdcDriver<V>::SetDisplayGamma(CDisplay* display, const void* lut, DWORD size)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasOneDLut_ || !lut || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    if constexpr (V::kRuns) {
        // Refreshes the output's capability entry and the pipeline flags.
        this->PixTxGetSetConfig(record);
    }
    // Looked up after the refresh above, since a pointer taken earlier could refer to an entry
    // that has since been replaced.
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    if (!entry) {
        return FALSE;
    }
    const PixelBlock* chosen = nullptr;
    for (std::size_t i = 0; i < entry->blocks.size(); ++i) {
        if (entry->blocks[i].BlockType != kBlockTypeOneDLut) {
            continue;
        }
        chosen = &entry->blocks[i];
        if constexpr (V::kRuns) {
            // For the blocks LUT, matrix with offsets, LUT this picks index 2. The bound keeps i +
            // 2 inside the list. Only the first LUT is tried as a start, so for LUT, LUT, matrix
            // with offsets, LUT the choice stays at index 0.
            if (i + 2 < entry->blocks.size() && entry->blocks[i + 1].BlockType == kBlockTypeMatrixWithOffsets &&
                entry->blocks[i + 2].BlockType == kBlockTypeOneDLut) {
                chosen = &entry->blocks[i + 2];
            }
        }
        break;
    }
    if (!chosen) {
        return FALSE;
    }
    const std::uint32_t n = chosen->Config.OneDLut.NumSamplesPerChannel;
    // The staging buffer holds 4096 samples; the caller's table must hold all 3N.
    if (n == 0 || n > kMaxWriteSamples || size < static_cast<std::size_t>(n) * 3 * sizeof(double)) {
        return FALSE;
    }
    // The copy is capped at the buffer's size, so an oversized table from the caller cannot run
    // past it.
    std::memcpy(staging_.data(), lut, std::min<std::size_t>(size, staging_.size() * sizeof(double)));
    PixelBlock block = *chosen;
    block.Size = kBlockSize;
    block.Config.OneDLut.SamplingType = 0;
    block.Config.OneDLut.NumChannels = 3;
    block.Config.OneDLut.NumSamplesPerChannel = n;
    std::vector<double> samples(static_cast<std::size_t>(n) * 3);
    // Splits the triples into three planes of n. With n = 2 the input a0 b0 c0 a1 b1 c1 becomes a0
    // a1 b0 b1 c0 c1; input value 4, b1, lands at n + 1 = 3.
    for (std::uint32_t i = 0; i < n; ++i) {
        samples[i] = staging_[3 * i];
        samples[n + i] = staging_[3 * i + 1];
        samples[2 * n + i] = staging_[3 * i + 2];
    }
    // The block only borrows this memory, so samples and block both have to live until the library
    // call returns.
    block.Config.OneDLut.pSampleValues = samples.data();
    PipeSetConfig set;
    set.OpType = kSetCustom;
    set.NumBlocks = 1;
    set.pBlockConfigs = &block;
    set.Flags = 0;
    // A missing output is turned into an error code here, so it takes the same failure path
    // without a library call.
    const Result result = record.output ? IgclBinding::ctlPixelTransformationSetConfig(record.output, &set) : kErrorNullPointer;
    if (result == kSuccess) {
        Platform::ConsolePrintf("ctlPixelTransformationSetConfig for set custom operation passed\n");
        return TRUE;
    }
    Platform::ConsolePrintf("ctlPixelTransformationSetConfig for set custom operation returned failure code: 0x%X\n", result);
    return FALSE;
}

// Reads the current ramp into interleaved doubles, the reverse of the write. It succeeds even when
// the caller's buffer is short, and then fills only as much as fits.
template <class V>
BOOL IntelControlNoDdcDriver<V>::GetDisplayGamma(CDisplay* display, void* lut, DWORD size)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasOneDLut_ || !lut || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeOneDLut) : nullptr;
    // The index arithmetic below divides by 3, so any other channel count would mix up the values.
    if (!first || first->Config.OneDLut.NumChannels != 3) {
        return FALSE;
    }
    if (!record.output) {
        return FALSE;
    }
    std::vector<double> values(static_cast<std::size_t>(kReadSamples) * 3, 0.0);
    PixelBlock block = *first;
    block.Size = kBlockSize;
    // Tells the library how much room there is per channel. It overwrites this field with the
    // count it really returned, which is read back after the call.
    block.Config.OneDLut.NumSamplesPerChannel = kReadSamples;
    block.Config.OneDLut.pSampleValues = values.data();
    PipeGetConfig get;
    get.QueryType = kQueryCurrent;
    get.NumBlocks = 1;
    get.pBlockConfigs = &block;
    if (const Result result = IgclBinding::ctlPixelTransformationGetConfig(record.output, &get); result != kSuccess) {
        Platform::ConsolePrintf("ctlPixelTransformationGetConfig for query type current returned failure code: 0x%X\n", result);
        return FALSE;
    }
    // A count past the room given would read beyond it.
    const std::uint32_t n = block.Config.OneDLut.NumSamplesPerChannel;
    if (n > kReadSamples) {
        return FALSE;
    }
    Platform::ConsolePrintf("ctlPixelTransformationGetConfig for query type current passed\n");
    Platform::ConsolePrintf("LutDataSize = %d\n ", static_cast<int>(n * 3));
    Platform::ConsolePrintf("Gamma values : pSampleValues from get call are as below\n");
    for (std::uint32_t i = 0; i < n * 3; ++i) {
        Platform::ConsolePrintf("LutConfig.Config.OneDLutConfig.pSampleValues[%d] = %f\n", static_cast<int>(i), values[i]);
    }
    // Smallest of what was returned, what the capability reports and what the caller's buffer
    // holds in whole doubles. A 100-byte buffer gives 100 / 8 = 12 values, that is 4 samples of 3
    // channels.
    const std::size_t limit = std::min<std::size_t>(
        {static_cast<std::size_t>(n) * 3, static_cast<std::size_t>(first->Config.OneDLut.NumSamplesPerChannel) * 3,
         size / sizeof(double)});
    auto* out = static_cast<double*>(lut);
    for (std::size_t index = 0; index < limit; ++index) {
        const std::size_t sample = index / 3;
        const std::size_t channel = index % 3;
        // The planes are n apart, the returned count, not kReadSamples. With n = 2, index 4 is
        // sample 1 of channel 1 and comes from values[1 * 2 + 1].
        out[index] = values[channel * n + sample];
    }
    return TRUE;
}

// Reports the number of doubles, not samples or bytes: 1024 samples per channel give 3072.
template <class V>
BOOL IntelControlNoDdcDriver<V>::Get1DLutSize(CDisplay* display, DWORD* count)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasOneDLut_ || !count || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeOneDLut) : nullptr;
    // Keeps the multiplication by 3 within 32 bits; at the limit it is 0x30000000.
    if (!first || first->Config.OneDLut.NumSamplesPerChannel > 0x10000000) {
        return FALSE;
    }
    *count = first->Config.OneDLut.NumSamplesPerChannel * 3;
    return TRUE;
}

// Reports the number of table entries, the cube of the side: 17 gives 4913. The side limit of 256
// gives 16777216, so the product cannot overflow a DWORD.
template <class V>
BOOL IntelControlNoDdcDriver<V>::Get3DLutSize(CDisplay* display, DWORD* count)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasThreeDLut_ || !count || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeThreeDLut) : nullptr;
    if (!first || first->Config.ThreeDLut.NumSamplesPerChannel > kMax3DSide) {
        return FALSE;
    }
    const DWORD n = first->Config.ThreeDLut.NumSamplesPerChannel;
    *count = n * n * n;
    return TRUE;
}

// Shared last step of Set3DLut and SetSaturation3DLut, both of which call it with the object lock
// held. The table must hold side * side * side entries for the side in the capability block,
// because its length is not passed on or checked here.
template <class V>
Result IntelControlNoDdcDriver<V>::WriteThreeDLut(const Record& record, const PixelBlock& capability,
                                                   std::vector<ThreeDLutColor>& table)
{
    PixelBlock block = capability;
    block.Size = kBlockSize;
    block.Config.ThreeDLut.pSampleValues = table.data();
    PipeSetConfig set;
    set.OpType = kSetCustom;
    set.NumBlocks = 1;
    set.pBlockConfigs = &block;
    set.Flags = 1;
    const Result result = IgclBinding::ctlPixelTransformationSetConfig(record.output, &set);
    if (result == kSuccess) {
        Platform::ConsolePrintf("ctlPixelTransformationSetConfig for set custom 3dlut passed\n");
    } else {
        Platform::ConsolePrintf("ctlPixelTransformationSetConfig for set custom 3dlut returned failure code: 0x%X\n", result);
    }
    return result;
}

template <class V>
BOOL IntelControlNoDdcDriver<V>::Set3DLut(CDisplay* display, const void* table, DWORD size)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasThreeDLut_ || !table || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeThreeDLut) : nullptr;
    if (!first) {
        return FALSE; // nothing written
    }
    const std::uint32_t n = first->Config.ThreeDLut.NumSamplesPerChannel;
    // Widened to size_t before multiplying; the product is used only after the side has passed the
    // limit in the next test.
    const std::size_t entries = static_cast<std::size_t>(n) * n * n;
    if (n == 0 || n > kMax3DSide || size < entries * sizeof(ThreeDLutColor)) {
        return FALSE;
    }
    // The library takes a writable pointer, so it gets a private copy instead of the caller's
    // const table. Bytes beyond the needed entries are ignored.
    std::vector<ThreeDLutColor> copy(entries);
    std::memcpy(copy.data(), table, entries * sizeof(ThreeDLutColor));
    return WriteThreeDLut(record, *first, copy) == kSuccess ? TRUE : FALSE;
}

template <class V>
BOOL IntelControlNoDdcDriver<V>::SetSaturation3DLut(CDisplay* display, const void* weights, DWORD size)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasThreeDLut_ || !weights || size < sizeof(SaturationWeights) || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeThreeDLut) : nullptr;
    if (!first) {
        return FALSE; // nothing written
    }
    const std::uint32_t n = first->Config.ThreeDLut.NumSamplesPerChannel;
    // Checked before the table is generated, so a reported side above 256 cannot lead to a huge
    // allocation.
    if (n > kMax3DSide) {
        return FALSE;
    }
    SaturationWeights w{};
    // The weights arrive as untyped bytes; copying them makes no demand on the alignment of the
    // caller's pointer.
    std::memcpy(w.data(), weights, sizeof w);
    std::vector<ThreeDLutColor> table;
    if (const Result result = GeneratePartialSaturation3DLut(n, w, table); result != kSuccess) {
        Platform::ConsolePrintf("Genration of 3DLUT from partial saturation weights failed with failure code: 0x%X\n", result);
        return FALSE;
    }
    return WriteThreeDLut(record, *first, table) == kSuccess ? TRUE : FALSE;
}

template <class V>
BOOL IntelControlNoDdcDriver<V>::GetDisplayGamut(CDisplay* display, void* buffer, DWORD)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasMatrix_ || !buffer || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeMatrix) : nullptr;
    if (!first) {
        return FALSE;
    }
    // The library's matrix is read but not handed back; the caller's buffer stays as it was.
    PixelBlock block = *first;
    block.Size = kBlockSize;
    PipeGetConfig get;
    get.QueryType = kQueryCurrent;
    get.NumBlocks = 1;
    get.pBlockConfigs = &block;
    IgclBinding::ctlPixelTransformationGetConfig(record.output, &get);
    return TRUE;
}

// The buffer must be exactly one PixelBlock, but only its matrix configuration is used. Block id
// and type come from this side, so the caller need not know where the matrix sits in the pipeline.
template <class V>
BOOL IntelControlNoDdcDriver<V>::SetDisplayGamut(CDisplay* display, const void* description, DWORD size)
{
    CObjectLock lock(*this);
    Record record;
    if (!this->hasMatrix_ || !description || size != sizeof(PixelBlock) || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const IgclCapabilityEntry* entry = this->FindCapability(record.output);
    const PixelBlock* first = entry ? FirstBlock(*entry, kBlockTypeMatrix) : nullptr;
    if (!first) {
        return FALSE;
    }
    PixelBlock given;
    std::memcpy(static_cast<void*>(&given), description, sizeof given);
    PixelBlock block;
    block.Size = kBlockSize;
    block.BlockId = first->BlockId;
    block.BlockType = kBlockTypeMatrix;
    block.Config.Matrix = given.Config.Matrix;
    if constexpr (V::kRuns) {
        // Keeps the nine matrix coefficients in the driver. This happens before the library is
        // asked, so a refused write replaces the remembered matrix as well.
        std::memcpy(this->lastMatrix_.data(), &given.Config.Matrix.Matrix[0][0], sizeof(double) * 9);
    }
    PipeSetConfig set;
    set.OpType = kSetCustom;
    set.NumBlocks = 1;
    set.pBlockConfigs = &block;
    set.Flags = 0;
    return IgclBinding::ctlPixelTransformationSetConfig(record.output, &set) == kSuccess ? TRUE : FALSE;
}

// The member definitions are in this source file, so other files can link only against the
// versions instantiated here; a further traits type needs its own line.
template class IntelControlNoDdcDriver<Igcl10>;
template class IntelControlNoDdcDriver<Igcl06>;
