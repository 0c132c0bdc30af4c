// The DXGI interfaces the system uses, over the simulated machine. There is no
// direct entry point: the factory functions are looked up by name in "dxgi.dll"
// through the module loader (see DxgiModule.h), as the system does.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace Platform {

inline constexpr HRESULT DXGI_ERROR_INVALID_CALL = MakeHResult(0x887A0001u);
inline constexpr HRESULT DXGI_ERROR_NOT_FOUND = MakeHResult(0x887A0002u);

inline constexpr UINT DXGI_CREATE_FACTORY_DEBUG = 0x1;
inline constexpr UINT DXGI_ADAPTER_FLAG_SOFTWARE = 0x2;

inline constexpr UINT DXGI_MODE_ROTATION_IDENTITY = 1;
inline constexpr UINT DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709 = 0;
inline constexpr UINT DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 = 12;

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IDXGIFactory1 = {0x770aae78, 0xf26f, 0x4dba, {0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87}};
inline constexpr GUID IID_IDXGIFactory4 = {0x1bc6ea02, 0xef36, 0x464f, {0xbf, 0x0c, 0x21, 0xca, 0x39, 0xe5, 0x16, 0x8a}};
inline constexpr GUID IID_IDXGIAdapter1 = {0x29038f61, 0x3839, 0x4626, {0x91, 0xfd, 0x08, 0x68, 0x79, 0x01, 0x1a, 0x05}};
inline constexpr GUID IID_IDXGIOutput = {0xae02eedb, 0xc735, 0x4690, {0x8d, 0x52, 0x5a, 0x8d, 0xc2, 0x02, 0x13, 0xaa}};
inline constexpr GUID IID_IDXGIOutput6 = {0x068346e8, 0xaaec, 0x4b84, {0xad, 0xd7, 0x13, 0x7f, 0x51, 0x3f, 0x77, 0xa1}};

struct LUID {
    DWORD LowPart = 0;
    LONG HighPart = 0;
    friend bool operator==(const LUID&, const LUID&) = default;
};

struct DXGI_ADAPTER_DESC1 {
    std::u16string Description;
    UINT VendorId = 0;
    UINT DeviceId = 0;
    UINT SubSysId = 0;
    UINT Revision = 0;
    std::uint64_t DedicatedVideoMemory = 0;
    std::uint64_t DedicatedSystemMemory = 0;
    std::uint64_t SharedSystemMemory = 0;
    LUID AdapterLuid;
    UINT Flags = 0;
};

struct DXGI_OUTPUT_DESC {
    std::u16string DeviceName; // "\\.\DISPLAY1"
    RECT DesktopCoordinates;
    BOOL AttachedToDesktop = FALSE;
    UINT Rotation = DXGI_MODE_ROTATION_IDENTITY;
};

struct DXGI_OUTPUT_DESC1 {
    std::u16string DeviceName;
    RECT DesktopCoordinates;
    BOOL AttachedToDesktop = FALSE;
    UINT Rotation = DXGI_MODE_ROTATION_IDENTITY;
    UINT BitsPerColor = 0;
    UINT ColorSpace = DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
};

// Reference-counted as COM objects are: each interface obtained is released once.
class IDXGIObject {
public:
    [[nodiscard]] virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDXGIObject() = default;
};

class IDXGIOutput : public IDXGIObject {
public:
    [[nodiscard]] virtual HRESULT GetDesc(DXGI_OUTPUT_DESC* desc) = 0;
};

class IDXGIOutput6 : public IDXGIOutput {
public:
    [[nodiscard]] virtual HRESULT GetDesc1(DXGI_OUTPUT_DESC1* desc) = 0;
};

class IDXGIAdapter1 : public IDXGIObject {
public:
    // DXGI_ERROR_NOT_FOUND past the last output (outputs with a monitor, in order).
    [[nodiscard]] virtual HRESULT EnumOutputs(UINT index, IDXGIOutput** output) = 0;
    [[nodiscard]] virtual HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;
};

class IDXGIFactory1 : public IDXGIObject {
public:
    // DXGI_ERROR_NOT_FOUND past the last adapter.
    [[nodiscard]] virtual HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) = 0;
};

class IDXGIFactory4 : public IDXGIFactory1 {};

// The shapes of "CreateDXGIFactory1" and "CreateDXGIFactory2" in "dxgi.dll".
using PFN_CREATE_DXGI_FACTORY1 = HRESULT (*)(const GUID& iid, void** factory);
using PFN_CREATE_DXGI_FACTORY2 = HRESULT (*)(UINT flags, const GUID& iid, void** factory);

} // namespace Platform
