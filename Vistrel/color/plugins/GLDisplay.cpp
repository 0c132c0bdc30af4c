/*
 * Passes calls on to one shared display object, adapting buffers, null pointers and argument order
 * on the way. Most reads into caller memory go through BoundedRead, which fills a scratch buffer
 * first and copies only a result that fits, while TextOut and StringOut cut text to fixed sizes.
 * The wrapper keeps no state besides the display object, so anything set through it lives there.
 * The vendor template at the end adds colour-data initialisation and colour-space selection, and
 * is instantiated here for six kinds.
 */
#include "Vistrel/color/plugins/GLDisplay.h"

#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/Display.h"

#include <algorithm>
#include <cstring>

namespace Lumira {

namespace {

// The display object's text in a zeroed buffer of `size`, cut at its first zero.
template <class Fill>
BOOL TextOut(std::string& out, DWORD size, Fill fill)
{
    std::vector<char> buffer(size, '\0');
    const BOOL answer = fill(buffer.data(), size);
    // The last byte is forced to zero so that assign stops inside the buffer even if fill wrote
    // all of it. This needs a size of at least 1. The text is assigned whatever fill answered.
    buffer[size - 1] = '\0';
    out.assign(buffer.data());
    return answer;
}

// A string answer cut to what a text-out buffer of `size` holds.
BOOL StringOut(std::string& out, DWORD size, BOOL answer, const std::string& text)
{
    // With no zero in the text, find gives npos and the minimum picks size - 1: a driver name is
    // cut to 511 characters for a size of 512.
    out = text.substr(0, std::min<std::size_t>(text.find('\0'), size - 1));
    return answer;
}

// With a size of 256 and 128 bytes produced, a capacity of 256 gets the 128 bytes and a count of
// 128. A capacity of 100 gets 100 zero bytes, FALSE, and its count stays 100, so the needed size
// is not reported back.
template <class Fill>
BOOL BoundedRead(BYTE* buffer, DWORD* count, DWORD size, Fill fill)
{
    std::vector<BYTE> scratch(size, 0);
    DWORD produced = size;
    const BOOL answer = fill(scratch.data(), &produced);
    // The reported count is not relied on to stay within the scratch buffer; without this limit
    // the copy below could read past its end.
    produced = std::min(produced, size);
    // The null check comes after the fill, so the display object is queried even when the caller
    // has nowhere to put the result.
    if (!buffer || !count) {
        return FALSE;
    }
    if (*count < produced) {
        std::memset(buffer, 0, *count);
        return FALSE;
    }
    // Bytes and count are handed over even when the display object answered FALSE, so a caller can
    // judge by the count as well as by the answer.
    std::memcpy(buffer, scratch.data(), produced);
    *count = produced;
    return answer;
}

} // namespace

BOOL GLDisplay::GetDriverInfo(DriverInfoRecord* record)
{
    DWORD size = sizeof(DriverInfoRecord);
    return record ? displayObject_->GetDriverInfo(record, &size) : FALSE;
}

DWORD GLDisplay::GetDriverDisplayIndex() { return displayObject_->GetDriverDisplayIndex(); }

DWORD GLDisplay::GetDisplayIndex() { return displayObject_->GetDisplayNumber(); }

BOOL GLDisplay::GetDriverApiName(std::string& name)
{
    std::string text;
    const BOOL answer = displayObject_->GetDriverName(&text);
    return StringOut(name, kDriverNameSize, answer, text);
}

DWORD GLDisplay::GetMccsVersion() { return displayObject_->GetMccsVersion(); }

BOOL GLDisplay::GetPnpId(std::string& id)
{
    id.clear();
    return displayObject_->GetPnpIdFromEdid(&id);
}

// The text comes from the display object's GetPanelId, while the names of colour spaces come from
// GetColorSpaceName and its neighbours below.
BOOL GLDisplay::GetColorSpaceText(std::string& text)
{
    text.clear();
    return displayObject_->GetPanelId(&text);
}

BOOL GLDisplay::GetMonitorName(std::string& name)
{
    name.clear();
    return displayObject_->GetMonitorName(&name);
}

BOOL GLDisplay::GetEdid(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kEdidSize, [&](BYTE* b, DWORD* n) { return displayObject_->GetEdid(b, n); });
}

BOOL GLDisplay::GetDisplayKey(std::u16string& key)
{
    std::string pnp;
    std::string name;
    // The PNP id's answer is dropped: only the monitor name decides the result. An empty id still
    // gives a key, one that starts with the underscore.
    GetPnpId(pnp);
    const BOOL answer = GetMonitorName(name);
    const std::string joined = pnp + "_" + name;
    key.clear();
    for (const char c : joined) {
        // Going through signed char fixes the result whatever the platform's char signedness: byte
        // 0xE9 is -23 and becomes 0xFFE9, not 0x00E9. Keys compared with these must be widened the
        // same way.
        key.push_back(static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))));
    }
    return answer;
}

BOOL GLDisplay::GetDeviceName(std::string& name)
{
    return TextOut(name, kDeviceNameSize, [&](char* b, DWORD n) { return displayObject_->GetDeviceName(b, n) ? TRUE : FALSE; });
}

// This is the same API type that the plug-in's factory switches on to choose the vendor class.
DWORD GLDisplay::GetVendorKind() { return displayObject_->GetApiType(); }

BOOL GLDisplay::GetCapabilityString(std::string& text)
{
    return TextOut(text, kCapabilitySize, [&](char* b, DWORD n) {
        // The display object is offered 2047 of the 2048 bytes, so the zero TextOut writes at the
        // end never overwrites text.
        DWORD size = n - 1; // room for the zero the buffer keeps
        return displayObject_->GetCapabilityString(b, &size);
    });
}

BOOL GLDisplay::LoadCapabilityString(HKEY key, const char* valueName)
{
    return displayObject_->LoadCapabilityStringFromRegistry(key, valueName);
}

BOOL GLDisplay::SetCapabilityString(const char* text, DWORD length)
{
    if (!text) {
        return FALSE;
    }
    // A longer text is cut to the buffer rather than read past it.
    std::vector<char> buffer(kCapabilitySize, '\0');
    // The caller's memory must hold the smaller of length and 2048 bytes, as no terminating zero
    // is looked for. The display object is given the copied count, so a length of 3000 arrives as
    // 2048.
    const DWORD copied = std::min(length, kCapabilitySize);
    std::memcpy(buffer.data(), text, copied);
    return displayObject_->SetCapabilityString(buffer.data(), copied);
}

BOOL GLDisplay::SaveCapabilityString(const char* subKey, DWORD* subKeySize, const char* valueName)
{
    if (!subKeySize) {
        return FALSE;
    }
    // The display object works on a copy of the size, so the caller's value stays as it was
    // passed.
    DWORD copy = *subKeySize;
    return displayObject_->SaveCapabilityStringToRegistry(subKey, &copy, valueName);
}

DWORD GLDisplay::GetCapabilityStringLength() { return displayObject_->GetCapabilityStringSize(); }

BOOL GLDisplay::IsCapabilitySupported(DWORD code) { return displayObject_->CapsIsCapSupported(code); }

BOOL GLDisplay::ParseCapabilityString() { return displayObject_->ParseCapabilityString(); }

BOOL GLDisplay::DdcWrite(const BYTE* data, DWORD* length) { return displayObject_->WriteData(data, length); }

BOOL GLDisplay::DdcWriteVariant(const BYTE* data, DWORD* length) { return displayObject_->SendVcpCommand(data, length); }

BOOL GLDisplay::DdcWriteDirect(const BYTE* data, DWORD* length)
{
    // The length is dereferenced here, so null has to be refused first; DdcWrite and
    // DdcWriteVariant hand the pointer itself on.
    return length ? displayObject_->SendCommandRaw(data, *length) : FALSE;
}

BOOL GLDisplay::I2cTransaction(const BYTE* data, DWORD* length)
{
    return length ? displayObject_->SendCommandNoCrc(data, *length) : FALSE;
}

BOOL GLDisplay::ReadVendorBlock(BYTE* buffer, DWORD* count)
{
    // The count starts at the full 16384 bytes. Unless the display object lowers it, a caller with
    // a smaller capacity gets a cleared buffer and FALSE.
    return BoundedRead(buffer, count, kVendorBlockSize,
                       [&](BYTE* b, DWORD* n) { return displayObject_->GetVendorRecord(b, *n); });
}

BOOL GLDisplay::DdcReadBlock(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kVendorBlockSize, [&](BYTE* b, DWORD* n) { return displayObject_->ReceiveData(b, n); });
}

BOOL GLDisplay::SendCommand(const BYTE* data, DWORD length) { return displayObject_->SendCommand(data, length); }

BOOL GLDisplay::SetVcp(DWORD code, DWORD value, BYTE* packet, DWORD* length)
{
    return displayObject_->SetVCPFeature(code, value, packet, length);
}

BOOL GLDisplay::GetVcpReply(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kReplySize, [&](BYTE* b, DWORD* n) { return displayObject_->GetVCPReply(b, n); });
}

// Uses the same ReceiveData call as DdcReadBlock but gives it the caller's buffer directly,
// without scratch buffer or clearing on a short capacity.
BOOL GLDisplay::DdcReceive(BYTE* buffer, DWORD* length) { return displayObject_->ReceiveData(buffer, length); }

BOOL GLDisplay::DdcSend(const BYTE* data, DWORD* length) { return displayObject_->SendData(data, length); }

DWORD GLDisplay::GetVendorDisplayHandle() { return displayObject_->GetDisplayId(); }

BOOL GLDisplay::GetVcp(DWORD code, DWORD* current, DWORD* maximum, DWORD* type)
{
    DWORD c = 0;
    DWORD m = 0;
    DWORD t = 0;
    // The display object takes type, maximum, current, the reverse of this method's order. All
    // three are DWORD pointers, so a mix-up would compile unnoticed. The locals start at zero and
    // are handed out even on a FALSE answer, and the caller may pass null for values it does not
    // want.
    const BOOL answer = displayObject_->GetVCPFeature(code, &t, &m, &c);
    if (current) {
        *current = c;
    }
    if (maximum) {
        *maximum = m;
    }
    if (type) {
        *type = t;
    }
    return answer;
}

BOOL GLDisplay::DdcRead(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kReplySize, [&](BYTE* b, DWORD* n) { return displayObject_->ReadData(b, n); });
}

// Calls the virtual DdcWrite, so an override of that method changes this one too.
BOOL GLDisplay::DdcWriteAgain(const BYTE* data, DWORD* length) { return DdcWrite(data, length); }

BOOL GLDisplay::IsDdcEnabled() { return displayObject_->IsDdcSupported(); }

BOOL GLDisplay::SetDdcEnabled(BOOL enabled) { return displayObject_->SetDdcSupported(enabled); }

DWORD GLDisplay::DriverRequest(DWORD a, DWORD b) { return displayObject_->ForwardToDriver(a, b); }

DWORD GLDisplay::DdcQuery(DWORD a, DWORD b, DWORD c) { return displayObject_->ForwardQuery(a, b, c); }

BOOL GLDisplay::DdcQueryFlag(DWORD a, DWORD b, DWORD c) { return displayObject_->ForwardCheck(a, b, c); }

// The text goes to the display object's SetViewClone, not to one of the write calls behind the
// other Ddc methods.
BOOL GLDisplay::DdcWriteText(const std::string& text) { return displayObject_->SetViewClone(text); }

// The same ReadData call as DdcRead, with room for 2048 bytes instead of 1024.
BOOL GLDisplay::DdcReadLong(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kLongReplySize, [&](BYTE* b, DWORD* n) { return displayObject_->ReadData(b, n); });
}

BOOL GLDisplay::IsColorDataReady() { return displayObject_->IsColorReady(); }

void GLDisplay::SetColorDataReady(BOOL ready) { displayObject_->SetColorReady(ready); }

BOOL GLDisplay::ReadVendorInfo(BYTE* buffer, DWORD* count)
{
    constexpr DWORD kMonitorInfoSize = 208;
    // GetMonitorInfo takes no count, so the produced size is set by hand: a capacity of 208 is
    // enough although the scratch buffer has 256 bytes, and one of 200 is cleared and refused.
    return BoundedRead(buffer, count, kVendorInfoSize, [&](BYTE* b, DWORD* n) {
        *n = kMonitorInfoSize;
        return displayObject_->GetMonitorInfo(b);
    });
}

BOOL GLDisplay::GetPixelTransform(BYTE* buffer, DWORD* count)
{
    return BoundedRead(buffer, count, kPixelTransformSize,
                       [&](BYTE* b, DWORD* n) { return displayObject_->GetDisplayGamut(b, n); });
}

BOOL GLDisplay::SetPixelTransform(const void* block, DWORD size) { return displayObject_->SetDisplayGamut(block, size); }

DWORD GLDisplay::FindColorSpaceIndex(const std::string& name)
{
    // Names are not looked up until the colour data is marked ready; before that every name gives
    // kNotFound.
    if (!displayObject_->IsColorReady()) {
        return kNotFound;
    }
    // A lookup result of -1 turns into 0xFFFFFFFF in this cast, which equals kNotFound.
    return static_cast<DWORD>(displayObject_->FindColorSpace(name));
}

BOOL GLDisplay::GetColorSpaceName(std::string& name) { return displayObject_->GetCurrentColorSpace(&name); }

BOOL GLDisplay::GetColorSpaceAlternateName(std::string& name) { return displayObject_->GetPreviousColorSpace(&name); }

BOOL GLDisplay::ApplyColorSpace(const std::string& name) { return displayObject_->SetColorMode(name); }

BOOL GLDisplay::GetColorSpaceNames(std::vector<std::string>& names)
{
    names.clear();
    return displayObject_->GetColorSpaceNames(&names);
}

BOOL GLDisplay::GetColorSpaceCount(DWORD* count)
{
    if (!count) {
        return FALSE;
    }
    *count = 0;
    return displayObject_->GetColorSpaceCount(count);
}

void GLDisplay::WriteTrace(const std::string& text, DWORD length) { displayObject_->TraceText(text, length, 0); }

BOOL GLDisplay::ResetColor() { return displayObject_->ResetColor(); }

BOOL GLDisplay::ResetGammaTable() { return displayObject_->RestoreOriginalGammaRamp(); }

BOOL GLDisplay::SetColorMatrix(const double* coefficients)
{
    if (!coefficients) {
        return FALSE;
    }
    double block[9];
    // The caller must supply nine doubles. They are copied so that the display object works on its
    // own block and cannot alter the caller's matrix.
    std::copy_n(coefficients, 9, block);
    return displayObject_->SetColorMatrix(block);
}

// The size is fixed here and not taken from the caller, so a shorter record would be read past its
// end.
BOOL GLDisplay::SetGammaRamp(const void* record) { return displayObject_->SetGammaRamp(record, kDriverRampRecordSize); }

// The drivers of this layer resample every family's ramps alike, so the AMD
// flag chooses nothing further here.
BOOL GLDisplay::Set1DLutRecord(const void* record, bool)
{
    return displayObject_->SetDriverGammaRamp(record, kDriverRampRecordSize);
}

BOOL GLDisplay::Set3DLut(const void* table, DWORD size) { return displayObject_->Set3DLut(table, size); }

BOOL GLDisplay::SetColorProperty(int property, float value)
{
    // The display object takes the value first and the property second. The cast drops the
    // fraction towards zero, so 99.9 arrives as 99.
    return displayObject_->SetSaturation(static_cast<int>(value), property);
}

BOOL GLDisplay::SetHueSaturation(double hue, double saturation)
{
    return displayObject_->SetHueSaturation(hue, saturation);
}

BOOL GLDisplay::Get3DLutPointCount(DWORD* count) { return displayObject_->Get3DLutSize(count); }

BOOL GLDisplay::Set1DLutValues(const void* values, DWORD bytes) { return displayObject_->Set1DLut(values, bytes); }

BOOL GLDisplay::Get1DLutPointCount(DWORD* count) { return displayObject_->Get1DLutSize(count); }

BOOL GLDisplay::Get1DLutValues(void* values, DWORD bytes) { return displayObject_->Get1DLut(values, bytes); }

BOOL GLDisplay::Get1DLutRecord(void* record, DWORD size) { return displayObject_->GetDriverGammaRamp(record, size); }

BOOL GLDisplay::EnableSoftware3DLut(BOOL on) { return displayObject_->EnableSoftware3DLut(on); }

BOOL GLDisplay::EnableHardware3DLut(BOOL on) { return displayObject_->EnableHardware3DLut(on); }

// Support is reported from the display object's IsHardware3DLutEnabled, and the plug-in's
// Reset3DLut does nothing when this is false.
BOOL GLDisplay::Is3DLutSupported() { return displayObject_->IsHardware3DLutEnabled(); }

BOOL GLDisplay::IsSaturationSupported() { return displayObject_->IsSaturationSupported(); }

// The answer is whether the display object is a control-library display; no separate saturation
// query is made.
BOOL GLDisplay::IsPartialSaturationSupported() { return displayObject_->IsControlLibraryDisplay(); }

BOOL GLDisplay::SetPartialSaturation(int value) { return displayObject_->SetSaturation3DLut(value); }

// Only the mode reaches the display object; the other two arguments are accepted for the shared
// interface and ignored.
template <DWORD Kind>
int VendorGLDisplay<Kind>::InitColorData(int mode, int, int)
{
    return displayObject_->InitColorMath(mode);
}

template <DWORD Kind>
int VendorGLDisplay<Kind>::InitColorDataAlternate(int mode, int, int)
{
    return displayObject_->InitColorMathAlt(mode);
}

template <DWORD Kind>
BOOL VendorGLDisplay<Kind>::SelectColorSpace(std::string name)
{
    // At most 199 bytes and the zero, as the fixed buffer holds.
    char buffer[kColorSpaceNameSize] = {};
    std::memcpy(buffer, name.data(), std::min<std::size_t>(name.size(), kColorSpaceNameSize - 1));
    return displayObject_->SetColorModeGamut(buffer);
}

// The template bodies are visible only in this source file, so a new kind needs an instantiation
// here as well as the extern declaration in the header, or its methods will not link.
template class VendorGLDisplay<4>;
template class VendorGLDisplay<2>;
template class VendorGLDisplay<32>;
template class VendorGLDisplay<64>;
template class VendorGLDisplay<16>;
template class VendorGLDisplay<1>;

} // namespace Lumira
