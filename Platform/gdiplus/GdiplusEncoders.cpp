/*
 * Describes one PNG encoder and saves images through it. Listing takes two calls: the first gives
 * the count and byte size, the second fills a buffer of exactly that size. Both, and saving, go by
 * EncoderCount, so the test switch hides the encoder from all three at once.
 */
#include "Platform/gdiplus/GdiplusEncoders.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/detail/GdiplusObjects.h"

#include <cairo.h>

#include <atomic>
#include <string>

namespace Platform::Gdiplus {

namespace {

constexpr BYTE PngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr BYTE PngSignatureMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr DWORD CodecEncoder = 0x00000001;
constexpr DWORD CodecSupportBitmap = 0x00000004;
constexpr DWORD CodecBuiltin = 0x00010000;

// The three flags combine to 0x00010005.
constexpr ImageCodecInfo PngEncoder{
    PngEncoderClsid, ImageFormatPNG,        u"Built-in PNG Codec", nullptr, u"PNG", u"*.PNG", u"image/png",
    CodecEncoder | CodecSupportBitmap | CodecBuiltin,
    1, 1, sizeof(PngSignature), PngSignature, PngSignatureMask};

std::atomic<bool>& PngAbsent()
{
    static std::atomic<bool> absent{false};
    // Registered on first use, which includes the first call that sets the flag, so a flag that
    // was set is always cleared by the next process reset.
    static const bool registered = (RegisterProcessReset([] { absent = false; }), true);
    (void)registered;
    return absent;
}

UINT EncoderCount() { return PngAbsent().load() ? 0u : 1u; }

// Cairo hands over the PNG in pieces, in order, so each one is appended to the string behind
// `closure`.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Gives 1 and 104 with the encoder present, 0 and 0 without it.
Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size) {
        return InvalidParameter;
    }
    *numEncoders = EncoderCount();
    *size = *numEncoders * static_cast<UINT>(sizeof(ImageCodecInfo));
    return Ok;
}

Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    if (!encoders) {
        return InvalidParameter;
    }
    const UINT count = EncoderCount();
    // Compared with the list as it is now: if the switch changed since the size was asked for, the
    // old numbers fail.
    if (numEncoders != count || size != count * sizeof(ImageCodecInfo)) {
        return GenericError;
    }
    if (count != 0) {
        encoders[0] = PngEncoder;
    }
    return Ok;
}

Status GdipSaveImageToFile(GpImage* image, const char16_t* file, const GUID* encoder,
                           const EncoderParameters* parameters)
{
    if (!image || !file || !encoder || parameters) {
        return InvalidParameter;
    }
    // Checked before the path, so an unknown encoder is reported even when the path is bad too.
    if (EncoderCount() == 0 || !(*encoder == PngEncoderClsid)) {
        return UnknownImageFormat;
    }
    const auto path = MapWindowsPath(Utf16ToUtf8(file));
    if (!path) {
        return Win32Error;
    }
    std::string png;
    // Cairo may still hold back drawing; flushing completes it before the pixels are read.
    cairo_surface_flush(image->Surface());
    if (cairo_surface_write_to_png_stream(image->Surface(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        return GenericError;
    }
    // Encoded whole first, so a failed write never leaves half a picture.
    return WriteFileAtomic(*path, png) ? Ok : Win32Error;
}

void SetPngEncoderAbsentForTest(bool absent) { PngAbsent() = absent; }

} // namespace Platform::Gdiplus
