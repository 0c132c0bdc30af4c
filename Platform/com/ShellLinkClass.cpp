/*
 * Implements the link object as an in-memory ShellLink behind two COM interfaces. Setters and
 * getters work on that copy under the object's mutex, and only Save and Load exchange it with a
 * file. Objects come from the registered class factory, which makes an empty link, or from
 * BindToShellLink, which hands out only a link that has been loaded.
 */
#include "Platform/com/ShellLinkClass.h"

#include "Platform/com/UnknownObject.h"
#include "Platform/com/ComClasses.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/ShellLinks.h"

#include <atomic>
#include <mutex>

namespace Platform {

namespace {

constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103u);

class ShellLinkObject final : public UnknownObject<IShellLinkW, IPersistFile> {
public:

    HRESULT SetPath(const std::string& path) override
    {
        std::lock_guard lock(mutex_);
        link_.path = path;
        return S_OK;
    }
    HRESULT GetPath(std::string& path) override
    {
        std::lock_guard lock(mutex_);
        path = link_.path;
        return S_OK;
    }
    HRESULT SetDescription(const std::string& description) override
    {
        std::lock_guard lock(mutex_);
        link_.description = description;
        return S_OK;
    }
    HRESULT GetIDList(ItemIdList& item) override
    {
        std::lock_guard lock(mutex_);
        item.parsingName = link_.targetItem;
        // An empty parsing name means that the link names no target item.
        return item.parsingName.empty() ? S_FALSE : S_OK;
    }
    HRESULT Save(const std::string& file, BOOL) override
    {
        std::lock_guard lock(mutex_);
        return SaveShellLink(file, link_) ? S_OK : STG_E_CANTSAVE;
    }
    HRESULT Load(const std::string& file) override
    {
        // The file is read before the lock is taken, and a failed read leaves the current link as
        // it was.
        auto loaded = ResolveShellLink(file);
        if (!loaded) {
            return STG_E_FILENOTFOUND;
        }
        std::lock_guard lock(mutex_);
        link_ = *loaded;
        return S_OK;
    }

private:
    // Private, so that the object ends through Release and cannot be deleted directly or placed on
    // the stack.
    ~ShellLinkObject() = default;

    std::mutex mutex_;
    ShellLink link_;
};

} // namespace

HRESULT BindToShellLink(const ItemIdList& item, IShellLinkW** link)
{
    if (link == nullptr) {
        return E_POINTER;
    }
    *link = nullptr;
    const std::string& name = item.parsingName;
    // The length test comes first because size() - 4 would wrap for a shorter name and make substr
    // throw.
    if (name.size() < 4 || !EqualsIgnoreCase(std::string_view(name).substr(name.size() - 4), ".lnk")) {
        return E_NOINTERFACE;
    }
    auto* object = new ShellLinkObject();
    // The new object already holds one reference. Release gives it up on failure; on success it
    // passes to the caller.
    if (object->Load(name) != S_OK) {
        object->Release();
        return E_NOINTERFACE;
    }
    *link = object;
    return S_OK;
}

void InstallShellLinkClass()
{
    RegisterComClass(CLSID_ShellLink, "lnkfile", []() -> WinRT::IUnknown* {
        // Both interfaces derive from IUnknown, so the cast must choose one to avoid an ambiguous
        // conversion.
        return static_cast<IShellLinkW*>(new ShellLinkObject());
    });
}

} // namespace Platform
