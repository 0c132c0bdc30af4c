/*
 * Turns 3 x 4 matrices and 16-bit gamma ramps into 160-byte colour-pipeline records and moves them
 * to and from the output. Matrix and ramp writes go through the attached driver and return FALSE
 * without one, while GetDisplayGamut, SetDisplayGamut and GetGamut call NVAPI directly with a
 * display id looked up from the vendor record. SelectColorSpace and ResetColor sit on top and
 * reach the driver through SetColorMatrix. ApplyReGamma and ApplyGamutAndReGamma leave their
 * tables in two caches, which later matrix writes send again. The vendor record must therefore be
 * set before any colour call.
 */
#include "Vistrel/display/nvidia/NVDisplay.h"

#include "Vistrel/display/Driver.h"
#include "Vistrel/display/RampSplines.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/TransferCurves.h"
#include "Vistrel/display/colormath/NVidiaColorMathDisplay.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<float, 12> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

} // namespace

namespace {

// Offsets inside a colour-pipeline record.
constexpr std::size_t kModeWords = 4;
constexpr std::size_t kFirstEnable = 20;
constexpr std::size_t kFirstMatrix = 24;
constexpr std::size_t kSecondEnable = 72;
constexpr std::size_t kSecondMatrix = 76;
// 48 bytes, so the first matrix fills 24 to 71 and ends where the second enable word starts; the
// second fills 76 to 123.
constexpr std::size_t kMatrixBytes = 12 * sizeof(float);

// Modes 0 and 2 send a matrix to the driver; mode 1 works through the colour maths' ramp alone.
bool UsesConversion(int mode) { return mode == 0 || mode == 2; }

// Copies instead of casting, so the record needs no alignment and no aliasing rule is broken.
std::uint32_t Word(const BYTE* record, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void PutWord(BYTE* record, std::size_t offset, std::uint32_t value) { std::memcpy(record + offset, &value, sizeof value); }

// 1.0 on the diagonal of a 3 x 4 matrix (positions 0, 5, 10).
void PutDiagonal(BYTE* record, std::size_t matrix)
{
    const float one = 1.0f;
    for (std::size_t position : {0u, 5u, 10u}) {
        std::memcpy(record + matrix + position * sizeof(float), &one, sizeof one);
    }
}

// A first matrix of zeros becomes the identity; the mode words and both enable bits are set.
void PrepareRecord(BYTE* record)
{
    // This tests bytes, not floats: a matrix holding -0.0 has a sign bit set and is left as it is.
    if (std::all_of(record + kFirstMatrix, record + kFirstMatrix + kMatrixBytes, [](BYTE b) { return b == 0; })) {
        PutDiagonal(record, kFirstMatrix);
    }
    PutWord(record, kModeWords, 3);
    PutWord(record, kModeWords + 4, 3);
    // The enable words are ORed, so their other bits survive from the record that came in.
    PutWord(record, kFirstEnable, Word(record, kFirstEnable) | 1u);
    PutWord(record, kSecondEnable, Word(record, kSecondEnable) | 1u);
}

// Skips the header and takes three runs of 256 words, one per channel. A null or short record
// gives an all-zero ramp, not an error.
std::array<std::uint16_t, 768> RampOf(const void* record, DWORD size)
{
    std::array<std::uint16_t, 768> ramp{};
    if (record && size >= kDriverRampRecordSize) {
        std::memcpy(ramp.data(), static_cast<const BYTE*>(record) + kDriverRampHeader, sizeof ramp);
    }
    return ramp;
}

} // namespace

// The vectors start as zeros, so both caches equal blank_ until a ramp is applied;
// SetDisplayGamutAndWhitePoint relies on that to tell that no tables are kept.
CNVDisplay::CNVDisplay()
    : degamma_(kTableEntries * 3), regamma_(kTableEntries * 3), regammaCache_(kTableEntries * 3),
      degammaCache_(kTableEntries * 3), blank_(kTableEntries * 3)
{
    i2c_.version = NV_I2C_INFO_VER3;
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // 257 spreads 8 bits over 16 exactly: 0 gives 0 and 255 gives 65535, so the starting
            // ramp is a straight line.
            gammaRamp_[channel * 256 + i] = static_cast<std::uint16_t>(i * 257);
        }
    }
}

BOOL CNVDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(buffer, &record_, sizeof record_);
    return TRUE;
}

// Replaces the whole record, including the GPU handle, output bit and display id that the NVAPI
// lookups use. A larger buffer is accepted and its tail ignored.
BOOL CNVDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(&record_, record, sizeof record_);
    return TRUE;
}

// The returned record points into degamma_ and regamma_, so it is valid only while this display
// lives, and the next call overwrites the tables behind it. The degamma table here is a straight
// line, unlike the sRGB curve of DegammaTable.
NV_COLOR_PIPELINE CNVDisplay::PipelineRecord(const std::array<float, 12>& matrix)
{
    const bool zero = std::all_of(matrix.begin(), matrix.end(), [](float v) { return v == 0.0f; });
    const auto& used = zero ? kIdentity : matrix;
    NV_COLOR_PIPELINE record;
    record.version = NV_COLOR_PIPELINE_VER;
    std::memcpy(reinterpret_cast<NvU8*>(&record) + kNvColorMatrixOffset, used.data(), sizeof used);
    for (std::size_t i = 0; i < kTableEntries; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(kTableEntries - 1);
        // Picks the ramp step at or below the entry, without interpolation: entry 4 gives 1020 /
        // 1023 = 0, entry 5 gives 1275 / 1023 = 1, and entry 1023 gives 255.
        const std::size_t ramp = i * 255 / (kTableEntries - 1);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            degamma_[i * 3 + channel] = x;
            // The ramp is stored channel after channel, the table as red, green, blue triples,
            // hence the two index forms.
            regamma_[i * 3 + channel] = static_cast<float>(gammaRamp_[channel * 256 + ramp]) / 65535.0f;
        }
    }
    record.firstTable = degamma_.data();
    record.secondTable = regamma_.data();
    return record;
}

BOOL CNVDisplay::SetGamut(const std::array<float, 12>& matrix)
{
    if (!driver_) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record = PipelineRecord(matrix);
    return driver_->SetDisplayGamutNv(this, &record, sizeof record);
}

BOOL CNVDisplay::SetGammaRamp()
{
    if (!driver_) {
        return FALSE;
    }
    // The empty array is all zeros, which PipelineRecord replaces with the identity, so only the
    // ramps shape the output.
    NV_COLOR_PIPELINE record = PipelineRecord({});
    return driver_->SetDisplayGamma(this, &record, sizeof record);
}

// Needs no driver, only the GPU handle and output bit of the vendor record. The caller's matrix is
// untouched on failure.
BOOL CNVDisplay::GetGamut(std::array<float, 12>* matrix)
{
    if (!matrix) {
        return FALSE;
    }
    NvU32 displayId = 0;
    if (NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(record_.gpu, record_.outputId, &displayId) != NVAPI_OK) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    record.version = NV_COLOR_PIPELINE_VER;
    if (NvAPI_ColorPipelineGet(displayId, &record) != NVAPI_OK) {
        return FALSE;
    }
    std::memcpy(matrix->data(), reinterpret_cast<const NvU8*>(&record) + kNvColorMatrixOffset, sizeof *matrix);
    return TRUE;
}

BOOL CNVDisplay::SendCommandNoCrc(const BYTE* bytes, DWORD length)
{
    return driver_ && bytes ? driver_->SendCommandNoCrc(this, bytes, length) : FALSE;
}

BOOL CNVDisplay::GetData(BYTE* buffer, DWORD length)
{
    return driver_ && buffer && length ? driver_->GetData(this, buffer, length) : FALSE;
}

BOOL CNVDisplay::ReadData(BYTE* buffer, DWORD* length)
{
    // The requested length is read but not updated, so it does not tell how many bytes arrived.
    if (!driver_ || !buffer || !length || *length == 0) {
        return FALSE;
    }
    // Success whatever the driver answered: getRange's reply checks find a failed read.
    static_cast<void>(driver_->GetData(this, buffer, *length));
    return TRUE;
}

// Returns a pointer into edid_, which the next call clears and refills; callers that need the
// bytes longer must copy them. Null means no driver or no usable EDID.
const BYTE* CNVDisplay::StoredEdid() const
{
    edid_.fill(0);
    if (!driver_) {
        return nullptr;
    }
    BYTE buffer[256] = {};
    DWORD length = sizeof buffer;
    if (!driver_->GetEdidData(const_cast<CNVDisplay*>(this), buffer, &length)) {
        return nullptr;
    }
    // Keeps at most the first 128 bytes, the size of edid_, even when the driver delivers 256.
    std::memcpy(edid_.data(), buffer, std::min<std::size_t>(std::min<DWORD>(length, sizeof buffer), edid_.size()));
    return edid_.data();
}

std::shared_ptr<ColorMathDisplay> CNVDisplay::MakeColorMath(const std::string& modelId)
{
    return std::make_shared<NVidiaColorMathDisplay>(*this, modelId);
}

int CNVDisplay::InitColorMath(int mode)
{
    // The base class goes first because the device name can only be handed over once colorMath_
    // exists.
    const int ready = CDisplay::InitColorMath(mode);
    if (colorMath_) {
        colorMath_->SetDeviceName(deviceName_);
    }
    return ready;
}

// Mode 0 sends the matrix and then the ramp, mode 2 stops after the matrix, and mode 1 goes
// straight to the ramp. TRUE means that the mode was valid and the colour maths present; the
// results of the single steps are not passed on.
BOOL CNVDisplay::SelectColorSpace(const std::string& name)
{
    if (!colorMath_ || colorKind_ < 0 || colorKind_ > 2) {
        return FALSE;
    }
    if (UsesConversion(colorKind_)) {
        colorMath_->SelectColorSpace(name);
        BYTE conversion[NVidiaColorMathDisplay::kConversionSize] = {};
        if (colorMath_->GetConversionMatrix(conversion, sizeof conversion)) {
            double matrix[9];
            // The conversion begins with nine doubles, the 3 x 3 matrix; the rest of the buffer is
            // not used here.
            std::memcpy(matrix, conversion, sizeof matrix);
            SetColorMatrix(matrix);
        }
        if (colorKind_ == 2) {
            return TRUE;
        }
    }
    colorMath_->ApplyColorSpaceRamp(name);
    return TRUE;
}

std::string CNVDisplay::DriverName() const
{
    std::string name;
    if (driver_) {
        driver_->GetDriverName(&name);
    }
    return name;
}

std::optional<NvU32> CNVDisplay::NvapiDisplayId()
{
    const NvU32 word = record_.displayId;
    const NvU32 gpu = word & 0xFFFF;
    // The ordinal counts from 1. For 0 the unsigned subtraction wraps to 0xFFFFFFFF, so one
    // comparison rejects both 0 and too large a value; 0x10001 gives index 0 and passes.
    if (gpu - 1 >= NVAPI_MAX_PHYSICAL_GPUS) {
        SdkDebugLog("[%s] invalid gpu %x %x\n", DriverName().c_str(), gpu - 1, word);
        return std::nullopt;
    }
    NvU32 displayId = 0;
    const NvAPI_Status status = NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(record_.gpu, record_.outputId, &displayId);
    if (status != NVAPI_OK) {
        return std::nullopt;
    }
    return displayId;
}

namespace {

void TraceNvapiError(const std::string& driver, NvAPI_Status status)
{
    NvAPI_ShortString text = {};
    // An unknown status leaves the text empty.
    static_cast<void>(NvAPI_GetErrorMessage(status, text));
    // Guarantees an end for the %s below, whatever the library wrote.
    text[sizeof text - 1] = '\0';
    SdkDebugLog("[%s][%s] error code: %d\n", driver.c_str(), text, status);
}

} // namespace

BOOL CNVDisplay::GetDisplayGamut(void* buffer, DWORD* size)
{
    if (!buffer || !size) {
        return FALSE;
    }
    SdkDebugLog("[CNVNODDCDriver::GetDisplayGamut] Get method\n");
    const auto displayId = NvapiDisplayId();
    if (!displayId) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    record.version = NV_COLOR_PIPELINE_VER;
    const NvAPI_Status status = NvAPI_ColorPipelineGet(*displayId, &record);
    if (status != NVAPI_OK) {
        TraceNvapiError(DriverName(), status);
        return FALSE;
    }
    // *size comes back as the request capped at 8192, not as the number of bytes copied: a request
    // of 8192 copies 160 and still reports 8192, while 100 copies and reports 100.
    const DWORD given = std::min<DWORD>(*size, kScratchSize);
    std::memcpy(buffer, &record, std::min<DWORD>(given, kRecordSize));
    *size = given;
    return TRUE;
}

BOOL CNVDisplay::SetDisplayGamut(const void* buffer, DWORD size)
{
    if (!buffer || size < kRecordSize) {
        return FALSE;
    }
    SdkDebugLog("[CNvDriver::SetDisplayGamut] Set method\n");
    const auto displayId = NvapiDisplayId();
    if (!displayId) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    std::memcpy(&record, buffer, sizeof record);
    // The caller's version word is overwritten, so it need not be valid. The table pointers are
    // taken as they stand and must still point to live tables.
    record.version = NV_COLOR_PIPELINE_VER;
    const NvAPI_Status status = NvAPI_ColorPipelineSet(*displayId, &record);
    if (status != NVAPI_OK) {
        TraceNvapiError(DriverName(), status);
        return FALSE;
    }
    return TRUE;
}

BOOL CNVDisplay::GetDisplayGamutAndWhitePoint(void* out, DWORD size)
{
    scratch_.fill(0);
    DWORD length = kRecordSize;
    const BOOL result = GetDisplayGamut(scratch_.data(), &length);
    // Runs after a failed read too: lastRead_ and the caller's record part then hold zeros, and
    // only the result tells the difference.
    std::memcpy(lastRead_.data(), scratch_.data(), kRecordSize);
    if (out && size >= sizeof(NvConversionRecord)) {
        std::memcpy(static_cast<BYTE*>(out) + offsetof(NvConversionRecord, record), scratch_.data(), kRecordSize);
    }
    return result;
}

// The ramp is indexed by encoded value but the table by linear light, so each ramp step is first
// placed at its decoded position. Step 128 decodes to about 0.216 and so lands near entry 221 of
// 1023. A spline then fills the evenly spaced entries, since the decoded steps crowd together near
// black.
CNVDisplay::Table CNVDisplay::RegammaTable(const std::array<std::uint16_t, 768>& ramp)
{
    std::vector<double> x(256);
    for (int i = 0; i < 256; ++i) {
        x[i] = ColorMath::DecodeSrgb(i / 255.0);
    }
    Table table(kTableEntries * 3);
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<double> y(256);
        for (int i = 0; i < 256; ++i) {
            y[i] = ramp[channel * 256 + i] / 65535.0;
        }
        const auto spline = FitRampSpline(x, y);
        if (!spline) {
            // One channel without a curve discards the whole table, so callers need only test for
            // empty.
            return {};
        }
        for (std::size_t j = 0; j < kTableEntries; ++j) {
            table[j * 3 + channel] = static_cast<float>(spline->Evaluate(j / 1023.0));
        }
    }
    return table;
}

// The same sRGB decoding for all three channels; it produces the linear scale on which
// RegammaTable places its entries.
CNVDisplay::Table CNVDisplay::DegammaTable()
{
    Table table(kTableEntries * 3);
    for (std::size_t j = 0; j < kTableEntries; ++j) {
        const auto value = static_cast<float>(ColorMath::DecodeSrgb(j / 1023.0));
        table[j * 3] = table[j * 3 + 1] = table[j * 3 + 2] = value;
    }
    return table;
}

BOOL CNVDisplay::SetDisplayGamutAndWhitePoint(const NvConversionRecord& conversion)
{
    if (!driver_) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    std::memcpy(bytes, conversion.record, kRecordSize);
    PrepareRecord(bytes);
    // The record keeps bare pointers to these local copies, so they must stay in scope until the
    // driver call returns.
    Table regamma = regammaCache_;
    Table degamma = degammaCache_;
    // With nothing kept yet, the tables come from the display's own ramp. They are not stored in
    // the caches, so the next call builds them again from the ramp as it is then.
    if (regammaCache_ == blank_ && degammaCache_ == blank_) {
        regamma = RegammaTable(gammaRamp_);
        degamma = DegammaTable();
        if (regamma.empty()) {
            return FALSE;
        }
    }
    record.firstTable = degamma.data();
    record.secondTable = regamma.data();
    record.data = nullptr;
    record.dataSize = 0;
    return driver_->SetDisplayGamutNv(this, &record, sizeof record);
}

BOOL CNVDisplay::ApplyReGamma(const void* ramp, DWORD size)
{
    if (!driver_) {
        return FALSE;
    }
    std::vector<BYTE> read(kScratchSize, 0);
    DWORD length = kScratchSize;
    // The result is ignored on purpose of the zero-filled buffer: after a failed read the first
    // matrix is zero, and PrepareRecord makes it the identity.
    GetDisplayGamut(read.data(), &length);
    NV_COLOR_PIPELINE record;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    std::memcpy(bytes, read.data(), kRecordSize);
    PutDiagonal(bytes, kSecondMatrix);
    PrepareRecord(bytes);
    Table regamma = RegammaTable(RampOf(ramp, size));
    if (regamma.empty()) {
        return FALSE;
    }
    Table degamma = DegammaTable();
    // Replaces the pointers that came with the record read back, so that only the new tables are
    // sent.
    record.firstTable = degamma.data();
    record.secondTable = regamma.data();
    record.data = nullptr;
    record.dataSize = 0;
    const BOOL answer = driver_->SetDisplayGamma(this, &record, sizeof record);
    // Kept whatever the driver answered, so the next matrix write carries this ramp even if this
    // write failed.
    regammaCache_ = std::move(regamma);
    degammaCache_ = std::move(degamma);
    return answer;
}

BOOL CNVDisplay::ApplyGamutAndReGamma(const void* ramp, DWORD size, const NvConversionRecord& conversion)
{
    if (!driver_) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    std::memcpy(bytes, conversion.record, kRecordSize);
    PrepareRecord(bytes);
    const Table regamma = RegammaTable(RampOf(ramp, size));
    if (regamma.empty()) {
        return FALSE;
    }
    const Table degamma = DegammaTable();
    // Both tables lie in one block, degamma first: 3072 + 3072 floats make 24576 bytes, and the
    // second table starts 3072 floats in. The table pointers and the data pointer refer to the
    // same memory and must stay consistent.
    std::vector<float> block(degamma);
    block.insert(block.end(), regamma.begin(), regamma.end());
    record.firstTable = block.data();
    record.secondTable = block.data() + degamma.size();
    record.data = block.data();
    record.dataSize = static_cast<NvU32>(block.size() * sizeof(float));
    const BOOL answer = driver_->SetDisplayGamutEx(this, &record, sizeof record);
    regammaCache_ = regamma;
    degammaCache_ = degamma;
    return answer;
}

// Reads matrix.size() doubles from the pointer, which the caller must provide. The colour maths
// builds the record, and the kept tables are sent with it.
BOOL CNVDisplay::SetColorMatrix(const double* coefficients)
{
    if (!coefficients || !colorMath_) {
        return FALSE;
    }
    ColorMathDisplay::Matrix matrix{};
    std::copy(coefficients, coefficients + matrix.size(), matrix.begin());
    ConversionBlock block{};
    colorMath_->BuildDriverConversion(matrix, block);
    static_assert(sizeof block == sizeof(NvConversionRecord));
    NvConversionRecord conversion;
    std::memcpy(&conversion, block.data(), sizeof conversion);
    return SetDisplayGamutAndWhitePoint(conversion);
}

BOOL CNVDisplay::ResetColor()
{
    if (UsesConversion(colorKind_)) {
        static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The matrix goes first because ApplyReGamma reads the current record back and keeps its
        // first matrix; the other way round, the old matrix would be sent once more with the new
        // ramp.
        SetColorMatrix(kIdentity);
        std::array<BYTE, kDriverRampRecordSize> ramp{};
        for (int i = 0; i < 768; ++i) {
            // The index restarts for each channel: 255 gives 65535 and 256 gives 0 again, the
            // first step of the next channel.
            const auto value = static_cast<std::uint16_t>((i % 256) * 257);
            std::memcpy(ramp.data() + kDriverRampHeader + 2 * i, &value, 2);
        }
        ApplyReGamma(ramp.data(), kDriverRampRecordSize);
    }
    if (colorMath_) {
        colorMath_->RestoreGammaRamp();
    }
    return TRUE;
}
