// The shell's link object (CLSID_ShellLink): IShellLinkW for its target and
// description, IPersistFile to save and load the ".lnk" file.
#pragma once

#include "Platform/desktop/ShellItems.h"
#include "Platform/winrt/Inspectable.h"

#include <string>

namespace Platform {

// {00021401-0000-0000-C000-000000000046}
inline constexpr GUID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IShellLinkW : WinRT::IUnknown {
    // {000214F9-0000-0000-C000-000000000046}
    static constexpr GUID IID{0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    [[nodiscard]] virtual HRESULT SetPath(const std::string& path) = 0;
    [[nodiscard]] virtual HRESULT GetPath(std::string& path) = 0;
    [[nodiscard]] virtual HRESULT SetDescription(const std::string& description) = 0;
    // The target as a shell item: S_FALSE and an empty item when the link names none.
    [[nodiscard]] virtual HRESULT GetIDList(ItemIdList& item) = 0;

protected:
    ~IShellLinkW() = default;
};

struct IPersistFile : WinRT::IUnknown {
    // {0000010B-0000-0000-C000-000000000046}
    static constexpr GUID IID{0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    // `file` is a Windows path under the state root.
    [[nodiscard]] virtual HRESULT Save(const std::string& file, BOOL remember) = 0;
    [[nodiscard]] virtual HRESULT Load(const std::string& file) = 0;

protected:
    ~IPersistFile() = default;
};

// Registers the class (also as "lnkfile"). Idempotent.
void InstallShellLinkClass();

// The desktop folder's BindToObject for IShellLinkW: S_OK and a link loaded
// from the item when it is a ".lnk" file that holds one; E_NOINTERFACE for any
// other item, E_POINTER without `link`.
[[nodiscard]] HRESULT BindToShellLink(const ItemIdList& item, IShellLinkW** link);

} // namespace Platform
