// The process's Global Interface Table: an interface pointer registered under a
// cookie can be fetched again by any thread. Created with CoCreateInstance
// under CLSID_StdGlobalInterfaceTable; every instance sees the one table.
#pragma once

#include "Platform/winrt/Inspectable.h"

namespace Platform {

// {00000323-0000-0000-C000-000000000046}
inline constexpr GUID CLSID_StdGlobalInterfaceTable = {0x00000323, 0x0000, 0x0000,
                                                       {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IGlobalInterfaceTable : WinRT::IUnknown {
    // {00000146-0000-0000-C000-000000000046}
    static constexpr GUID IID{0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Keeps a reference to `object` (which must offer `iid`) until revoked.
    // E_INVALIDARG for a null object or cookie, E_NOINTERFACE when it lacks `iid`.
    [[nodiscard]] virtual HRESULT RegisterInterfaceInGlobal(WinRT::IUnknown* object, const GUID& iid,
                                                            DWORD* cookie) = 0;
    // E_INVALIDARG for a cookie that is not registered.
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    // A new reference to the registered interface; E_INVALIDARG for an unknown
    // cookie, E_NOINTERFACE when `iid` is not the registered one's.
    [[nodiscard]] virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, const GUID& iid, void** object) = 0;

protected:
    ~IGlobalInterfaceTable() = default;
};

// Registered interfaces; the test fixture checks nothing stays behind.
std::size_t GlobalInterfaceCountForTest();

// Releases every registration.
void ResetGlobalInterfaceTableForTest();

// The table object itself, as CoCreateInstance makes it (one reference).
WinRT::IUnknown* MakeGlobalInterfaceTable();

} // namespace Platform
