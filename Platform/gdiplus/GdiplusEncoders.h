// GDI+ image encoders: the list a caller searches for a MIME type, and saving
// a bitmap through one of them. The one encoder is "image/png" (Cairo's PNG
// writer); a knob takes it away, as on a system without it.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiplusImages.h"

namespace Platform::Gdiplus {

// One encoder's description. The texts and signatures point at storage that
// lives as long as the process, not into the caller's buffer.
struct ImageCodecInfo {
    GUID Clsid;
    GUID FormatID;
    const char16_t* CodecName;
    const char16_t* DllName;
    const char16_t* FormatDescription;
    const char16_t* FilenameExtension;
    const char16_t* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};
static_assert(sizeof(ImageCodecInfo) == 104, "callers size their buffers by this");

// The PNG encoder takes no parameters.
struct EncoderParameters;

inline constexpr GUID PngEncoderClsid = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// The number of encoders and the bytes their descriptions take.
[[nodiscard]] Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
// Fills `numEncoders` descriptions; GenericError unless the number and size
// are the ones GdipGetImageEncodersSize gave.
[[nodiscard]] Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

// Writes the image through the encoder to a Windows path, replacing a file
// that is there (a failed save leaves it). `parameters` must be null.
// UnknownImageFormat for an encoder not in the list, Win32Error when the path
// is refused or the file cannot be written (its folder must exist).
[[nodiscard]] Status GdipSaveImageToFile(GpImage* image, const char16_t* file, const GUID* encoder,
                                         const EncoderParameters* parameters);

// Knob: while set the list holds no "image/png" encoder (the process reset clears it).
void SetPngEncoderAbsentForTest(bool absent);

} // namespace Platform::Gdiplus
