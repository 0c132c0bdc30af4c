// ICUIExternal8, the Intel graphics driver's common-user-interface object, as
// the display SDK calls it: methods at fixed positions of the interface's
// table (the unused ones hold their place), each answering an HRESULT; `error`
// is the graphics driver's own error code. Data blocks are in CuiBlocks.h.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/winrt/Inspectable.h"

namespace Platform::Cui {

// The programmatic identifier the class is created by.
inline constexpr const char* kProgId = "IgfxExt.CUIExternal";

// The base interfaces that declare the methods, by position.
inline constexpr GUID IID_Positions3To4{0x27E7234F, 0x429F, 0x4787, {0xAC, 0x8F, 0x8A, 0xAD, 0xDE, 0xD0, 0x13, 0x55}};
// Positions 5 to 10 lie between this interface and the one before it; DeclaringInterface files
// them here too.
inline constexpr GUID IID_Positions11To12{0x70F8C65F, 0x06AA, 0x443B, {0x9E, 0x6B, 0x7C, 0x73, 0x80, 0x8F, 0x07, 0xE5}};
inline constexpr GUID IID_Positions13To18{0x5DC5B31E, 0x0C28, 0x4679, {0xB8, 0xD8, 0x32, 0xCF, 0x2F, 0x9B, 0xAC, 0xED}};
inline constexpr GUID IID_Positions25To26{0xAFB6489F, 0x4515, 0x44AA, {0x8D, 0xF7, 0xED, 0x28, 0xEA, 0x46, 0x28, 0x3C}};

// IUnknown's three methods take positions 0 to 2, so the first method here is 3, and declaration
// order alone fixes the rest. Inserting, removing or reordering a virtual method shifts all that
// follow: without Unused5, ApplyDisplayConfig would land on 10 and callers would reach the wrong
// method.
struct ICUIExternal8 : WinRT::IUnknown {
    static constexpr GUID IID{0xF932C038, 0x6484, 0x45CA, {0x8F, 0xA1, 0x7C, 0x8C, 0x27, 0x9F, 0x7A, 0xEE}};

    // 3
    [[nodiscard]] virtual HRESULT EnumActiveDevices(const Bstr& adapter, DWORD index, DWORD* monitorId,
                                                    DWORD* status) = 0;
    // 4
    [[nodiscard]] virtual HRESULT QueryView(const GUID* kind, DWORD size, BYTE* block, DWORD* error) = 0;
    // The placeholders have bodies, so an implementation needn't override them, and a stray call
    // gets E_NOTIMPL.
    virtual HRESULT Unused5() { return E_NOTIMPL; }
    virtual HRESULT Unused6() { return E_NOTIMPL; }
    virtual HRESULT Unused7() { return E_NOTIMPL; }
    virtual HRESULT Unused8() { return E_NOTIMPL; }
    virtual HRESULT Unused9() { return E_NOTIMPL; }
    virtual HRESULT Unused10() { return E_NOTIMPL; }
    // 11
    [[nodiscard]] virtual HRESULT ApplyDisplayConfig(const GUID* kind, DWORD size, BYTE* block, DWORD* error) = 0;
    // 12
    [[nodiscard]] virtual HRESULT EnumDeviceStatus(const Bstr& adapter, DWORD index, DWORD* id, DWORD* value,
                                                   DWORD* extra) = 0;
    // 13 to 18
    [[nodiscard]] virtual HRESULT OpenMccsHandle(DWORD monitorId, DWORD* handle, DWORD* error) = 0;
    // Takes the handle given by OpenMccsHandle, which the four VCP methods below need as well. It
    // has no error pointer, so the HRESULT is the only report.
    virtual HRESULT CloseMccsHandle(DWORD handle) = 0;
    [[nodiscard]] virtual HRESULT GetVcpMaximum(DWORD handle, DWORD code, DWORD operationType, DWORD* value,
                                                DWORD* error) = 0;
    [[nodiscard]] virtual HRESULT GetVcpType(DWORD handle, DWORD code, DWORD operationType, DWORD* value,
                                             DWORD* error) = 0;
    [[nodiscard]] virtual HRESULT GetVcpCurrent(DWORD handle, DWORD code, DWORD operationType, DWORD* value,
                                                DWORD* error) = 0;
    // Unlike in the three getters, value is passed by value here, as the number to set.
    [[nodiscard]] virtual HRESULT SetVcpValue(DWORD handle, DWORD code, DWORD operationType, DWORD value,
                                              DWORD* error) = 0;
    // Six placeholders, 19 to 24, keep GetGammaRamp at 25.
    virtual HRESULT Unused19() { return E_NOTIMPL; }
    virtual HRESULT Unused20() { return E_NOTIMPL; }
    virtual HRESULT Unused21() { return E_NOTIMPL; }
    virtual HRESULT Unused22() { return E_NOTIMPL; }
    virtual HRESULT Unused23() { return E_NOTIMPL; }
    virtual HRESULT Unused24() { return E_NOTIMPL; }
    // 25, 26: 1536-byte ramps
    [[nodiscard]] virtual HRESULT GetGammaRamp(DWORD monitorId, DWORD size, BYTE* ramp, DWORD* error) = 0;
    [[nodiscard]] virtual HRESULT SetGammaRamp(DWORD monitorId, DWORD size, BYTE* ramp, DWORD* error) = 0;
    // Sixteen placeholders, 27 to 42, keep GetDeviceData at 43.
    virtual HRESULT Unused27() { return E_NOTIMPL; }
    virtual HRESULT Unused28() { return E_NOTIMPL; }
    virtual HRESULT Unused29() { return E_NOTIMPL; }
    virtual HRESULT Unused30() { return E_NOTIMPL; }
    virtual HRESULT Unused31() { return E_NOTIMPL; }
    virtual HRESULT Unused32() { return E_NOTIMPL; }
    virtual HRESULT Unused33() { return E_NOTIMPL; }
    virtual HRESULT Unused34() { return E_NOTIMPL; }
    virtual HRESULT Unused35() { return E_NOTIMPL; }
    virtual HRESULT Unused36() { return E_NOTIMPL; }
    virtual HRESULT Unused37() { return E_NOTIMPL; }
    virtual HRESULT Unused38() { return E_NOTIMPL; }
    virtual HRESULT Unused39() { return E_NOTIMPL; }
    virtual HRESULT Unused40() { return E_NOTIMPL; }
    virtual HRESULT Unused41() { return E_NOTIMPL; }
    virtual HRESULT Unused42() { return E_NOTIMPL; }
    // 43 to 46; the data buffer of a read with header may be null.
    [[nodiscard]] virtual HRESULT GetDeviceData(const GUID* kind, DWORD size, BYTE* block, DWORD* error) = 0;
    // Same shape as GetDeviceData; the kind decides the layout of the block and the least size it
    // needs.
    [[nodiscard]] virtual HRESULT SetDeviceData(const GUID* kind, DWORD size, BYTE* block, DWORD* error) = 0;
    // The header is both input and output: a software table read reports the table size in it, so
    // a caller can pass null data first, learn the size and then read into a buffer.
    [[nodiscard]] virtual HRESULT ReadBlockWithHeader(const GUID* kind, DWORD headerSize, BYTE* header, DWORD dataSize,
                                                      BYTE* data, DWORD* error) = 0;
    [[nodiscard]] virtual HRESULT WriteBlockWithHeader(const GUID* kind, DWORD headerSize, BYTE* header, DWORD dataSize,
                                                       BYTE* data, DWORD* error) = 0;

protected:
    // It is protected so that nobody deletes through the interface; lifetime goes through Release.
    // It must also stay non-virtual, since a virtual destructor would add entries to the table and
    // move the methods.
    ~ICUIExternal8() = default;
};

// The interface that declares the method at `position` (IID_ICUIExternal8 for 43 to 46).
inline GUID DeclaringInterface(int position)
{
    // Each test is only an upper bound, so the order must stay ascending. A position in a gap gets
    // the next declaring interface: 8 gives the one for 11 to 12, and 20 the one for 25 to 26.
    if (position <= 4) {
        return IID_Positions3To4;
    }
    if (position <= 12) {
        return IID_Positions11To12;
    }
    if (position <= 18) {
        return IID_Positions13To18;
    }
    if (position <= 26) {
        return IID_Positions25To26;
    }
    // Everything above 26 ends here, so the placeholders 27 to 42 are answered like 43 to 46.
    return ICUIExternal8::IID;
}

} // namespace Platform::Cui
