/*
 * Keeps a display's vendor record and the hue and saturation last asked for, and hands colour
 * tables, gamut blocks and size queries to its driver, naming itself as the target. Gamut reads
 * pass through the shared scratch_ buffer, so GetDisplayGamutAndWhitePoint reaches the driver by
 * way of GetDisplayGamut, and SetDisplayGamutAndWhitePoint goes through SetDisplayGamut. Hue and
 * saturation are folded into one 3x3 matrix before they are sent.
 */
#include "Vistrel/display/intel_igcl/IntelIGCLDisplay.h"

#include "Vistrel/display/Driver.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colormath/IntelColorMathDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Platform::Igcl;

template <class V>
BOOL IntelIGCLDisplay<V>::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer) {
        return FALSE;
    }
    if (size <= sizeof(Record)) {
        std::memset(buffer, 0, size);
        return FALSE;
    }
    std::memcpy(buffer, static_cast<const void*>(&record_), sizeof(Record));
    return TRUE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::SetVendorRecord(const void* record, DWORD size)
{
    // A size equal to the record is enough here, while GetVendorRecord needs at least one byte
    // more.
    if (!record || size < sizeof(Record)) {
        return FALSE;
    }
    std::memcpy(static_cast<void*>(&record_), record, sizeof(Record));
    return TRUE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::GetViewClone(std::string* view)
{
    if (!driver_ || !view) {
        return FALSE;
    }
    // The answer goes to a local first, so *view keeps its old text when the driver fails.
    std::string answer;
    const BOOL ok = driver_->GetViewClone(this, &answer);
    if (ok) {
        *view = answer;
    }
    return ok;
}

template <class V>
BOOL IntelIGCLDisplay<V>::GetColorFeatureData(void* data, DWORD size)
{
    if (!driver_ || !data) {
        return FALSE;
    }
    std::vector<BYTE> copy(20000, 0);
    std::memcpy(copy.data(), data, std::min<std::size_t>(size, copy.size()));
    return driver_->Get3DLut(this, copy.data(), static_cast<DWORD>(copy.size()));
}

template <class V>
BOOL IntelIGCLDisplay<V>::Set3DLut(const void* table, DWORD size)
{
    return driver_ ? driver_->Set3DLut(this, table, size) : FALSE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::GetDisplayGamut(void* buffer, DWORD* length)
{
    if (!driver_ || !buffer || !length) {
        return FALSE;
    }
    // At most kScratchSize bytes pass: a *length of 10000 becomes 8192, and the caller gets 8192
    // back in *length.
    const DWORD copied = std::min<DWORD>(*length, kScratchSize);
    // The caller's bytes go in before the call, so the driver sees them as input and bytes it
    // leaves alone return unchanged. The copy back happens on failure as well.
    std::memcpy(scratch_.data(), buffer, copied);
    const BOOL answer = driver_->GetDisplayGamut(this, scratch_.data(), copied);
    std::memcpy(buffer, scratch_.data(), copied);
    *length = copied;
    return answer;
}

template <class V>
BOOL IntelIGCLDisplay<V>::SetDisplayGamut(const void* block, DWORD size)
{
    return driver_ ? driver_->SetDisplayGamut(this, block, size) : FALSE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::SetDisplayGamutAndWhitePoint(ColorTransformRecord* record)
{
    if (!record) {
        return FALSE;
    }
    // Written into the caller's own record, which comes back marked as a matrix. lastTransform_
    // follows only a write that succeeded.
    record->block.BlockType = kBlockTypeMatrix;
    const BOOL answer = SetDisplayGamut(&record->block, sizeof record->block);
    if (answer) {
        lastTransform_ = record->block;
    }
    return answer;
}

template <class V>
BOOL IntelIGCLDisplay<V>::GetDisplayGamutAndWhitePoint(void* record, DWORD size)
{
    if (!record || size < kGamutWhitePointRecordSize) {
        return FALSE;
    }
    // Starts as zeros, which is what the record receives when there is no driver. The copy below
    // runs whatever the answer, from byte 16 on, and lastGamut_ is replaced too, so a caller must
    // go by the return value.
    std::array<BYTE, kGamutWhitePointSize> gamut{};
    DWORD length = kGamutWhitePointSize;
    const BOOL answer = GetDisplayGamut(gamut.data(), &length);
    TraceMain(3, "GetDisplayGamutAndWhitePoint - bRet: %d", answer);
    TraceMain(3, "GetDisplayGamutAndWhitePoint - COMPLETE");
    std::memcpy(static_cast<BYTE*>(record) + 16, gamut.data(), gamut.size());
    lastGamut_ = gamut;
    return answer;
}

template <class V>
BOOL IntelIGCLDisplay<V>::ResetDriver3DLut()
{
    DWORD count = 0;
    if (!driver_ || !driver_->Get3DLutSize(this, &count)) {
        return FALSE;
    }
    // Only a whole table is sent: a count that is no cube of an edge of 2 or
    // more would have the driver read past the table.
    const auto n = static_cast<std::uint32_t>(std::lround(std::cbrt(static_cast<double>(count))));
    // lround absorbs the small error of cbrt. A count of 4913 gives 17 and passes; 5000 also
    // rounds to 17, but 17 cubed is not 5000, so it is refused.
    if (n < 2 || static_cast<std::uint64_t>(n) * n * n != count) {
        return FALSE;
    }
    std::vector<ThreeDLutColor> table;
    table.reserve(static_cast<std::size_t>(n) * n * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t k = 0; k < n; ++k) {
                table.push_back({static_cast<double>(i) / (n - 1), static_cast<double>(j) / (n - 1),
                                 static_cast<double>(k) / (n - 1)});
            }
        }
    }
    return driver_->Set3DLut(this, table.data(), static_cast<DWORD>(table.size() * sizeof(ThreeDLutColor)));
}

template <class V>
BOOL IntelIGCLDisplay<V>::SetHueSaturation(double hue, double saturation)
{
    // Kept before the matrix is sent, so GetHueSaturation reports these values even when
    // SetColorMatrix fails.
    hue_ = hue;
    saturation_ = saturation;
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if ((hue != 0.0 && hue != 360.0) || saturation != 0.0) {
        const double theta = hue * 0.01745329252;
        // A saturation of -100 gives 0 (grey), 0 gives 1 and 100 gives 2.
        const double s = saturation / 100.0 + 1.0;
        // The first row sums to 1 and the others to 0, so a grey has no colour difference to
        // rotate or scale and keeps its value.
        const double toYcc[9] = {0.2126, 0.7152, 0.0722, -0.1146, -0.3854, 0.5, 0.5, -0.4542, -0.0458};
        const double rotate[9] = {1, 0, 0, 0, std::cos(theta), -std::sin(theta), 0, std::sin(theta), std::cos(theta)};
        const double toRgb[9] = {1, 0, 1.5748, 1, -0.1873, -0.4681, 1, 1.8556, 0};
        const auto multiply = [](const double* a, const double* b, double* out) {
            double product[9];
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    product[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
                }
            }
            // The product is built aside because the second call below passes step as both input
            // and output.
            std::memcpy(out, product, sizeof product);
        };
        double scaled[9] = {1, 0, 0, 0, s, 0, 0, 0, s};
        double step[9];
        // The matrices act from right to left: to luma and colour differences, turn by the hue
        // angle, scale, then back to RGB.
        multiply(rotate, toYcc, step);
        multiply(scaled, step, step);
        multiply(toRgb, step, matrix);
    }
    return SetColorMatrix(matrix);
}

template <class V>
BOOL IntelIGCLDisplay<V>::GetHueSaturation(double* hue, double* saturation) const
{
    if (!hue || !saturation) {
        return FALSE;
    }
    *hue = hue_;
    *saturation = saturation_;
    return TRUE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::Get3DLutSize(DWORD* count)
{
    return driver_ && count && driver_->Get3DLutSize(this, count) ? TRUE : FALSE;
}

template <class V>
BOOL IntelIGCLDisplay<V>::Get1DLutSize(DWORD* count)
{
    return driver_ && count && driver_->Get1DLutSize(this, count) ? TRUE : FALSE;
}

template <class V>
std::shared_ptr<ColorMathDisplay> IntelIGCLDisplay<V>::MakeColorMath(const std::string& monitorId)
{
    return std::make_shared<IntelColorMathDisplay>(*this, monitorId);
}

// The member bodies are visible only in this source, and the header's extern declarations make
// other sources link to these two instantiations. A further variant needs its own line here or its
// users fail to link.
template class IntelIGCLDisplay<Igcl10>;
template class IntelIGCLDisplay<Igcl06>;
