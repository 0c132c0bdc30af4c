/*
 * Finds the factory for a class name and hands out the interface asked for. Classes registered in
 * the process come first; otherwise a JSON manifest under the state root names the library to
 * load. Failures past the null check are reported as error information along with the returned
 * code. The class table is shared under one mutex, and a process reset undoes what tests replaced
 * or revoked.
 */
#include "Platform/winrt/Activation.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/ActivationLibrary.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace Platform::WinRT {

namespace {

struct PlatformClasses {
    std::mutex mutex;
    // The transparent comparison lets a string view be looked up without building a string.
    std::map<std::u16string, PlatformFactoryCreator, std::less<>> creators;
    // What a test replaced or revoked held before (nullopt: no class).
    std::map<std::u16string, std::optional<PlatformFactoryCreator>, std::less<>> originals;

    // The caller must hold the mutex. Only the first change to a class is remembered: after
    // replacing A with B and then B with C, a reset still brings back A.
    void RememberLocked(std::u16string_view className)
    {
        if (originals.find(className) != originals.end())
            return;
        auto it = creators.find(className);
        originals.emplace(std::u16string(className),
                          it == creators.end() ? std::nullopt : std::optional<PlatformFactoryCreator>(it->second));
    }

    // The classes the process registered itself come back; a test's go.
    void RestoreOriginals()
    {
        std::lock_guard lock(mutex);
        for (auto& [name, creator] : originals) {
            if (creator)
                creators.insert_or_assign(name, std::move(*creator));
            else
                creators.erase(name);
        }
        originals.clear();
    }
};

PlatformClasses& Classes()
{
    // The hook calls Classes() again when a reset runs, by which time both statics are
    // initialised.
    static PlatformClasses classes;
    static const bool registered = (RegisterProcessReset([] { Classes().RestoreOriginals(); }), true);
    (void)registered;
    return classes;
}

// Returns a copy of the creator, so it runs after the lock is released and may itself use the
// class table without deadlocking.
std::optional<PlatformFactoryCreator> FindPlatformClass(std::u16string_view className)
{
    auto& classes = Classes();
    std::lock_guard lock(classes.mutex);
    auto it = classes.creators.find(className);
    if (it == classes.creators.end())
        return std::nullopt;
    return it->second;
}

// The library path registered for the class; a missing or damaged manifest registers nothing.
std::optional<std::string> ManifestLibrary(const std::string& className)
{
    std::ifstream in(ActivationManifestPath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    return JsonMemberAs<std::string>(ParseJsonOrDiscarded(in), className);
}

// Returns the code it was given, so a caller can record the error and return in one statement.
HRESULT Fail(HRESULT code, std::string_view what, const std::string& className)
{
    RoOriginateError(code, std::string(what) + ": " + className);
    return code;
}

HRESULT QueryFactory(const ComPtr<IActivationFactory>& factory, const GUID& iid, void** out,
                     const std::string& className)
{
    HRESULT hr = factory->QueryInterface(iid, out);
    if (FAILED(hr))
        return Fail(hr, "The class's factory lacks the interface asked for", className);
    return S_OK;
}

} // namespace

std::filesystem::path ActivationManifestPath()
{
    return StateRoot() / "winrt" / "activation.json";
}

// An existing creator for the name is overwritten. Nothing is remembered as the original, so on
// its own this registration survives a reset.
void RegisterPlatformClass(std::u16string className, PlatformFactoryCreator creator)
{
    auto& classes = Classes();
    std::lock_guard lock(classes.mutex);
    classes.creators.insert_or_assign(std::move(className), std::move(creator));
}

void ReplacePlatformClassForTest(std::u16string className, PlatformFactoryCreator creator)
{
    auto& classes = Classes();
    std::lock_guard lock(classes.mutex);
    classes.RememberLocked(className);
    classes.creators.insert_or_assign(std::move(className), std::move(creator));
}

void RevokePlatformClassForTest(std::u16string_view className)
{
    auto& classes = Classes();
    std::lock_guard lock(classes.mutex);
    // Done even when the class is unknown; the empty original then makes a reset remove whatever a
    // test registers under that name afterwards.
    classes.RememberLocked(className);
    if (auto it = classes.creators.find(className); it != classes.creators.end())
        classes.creators.erase(it);
}

// Being noexcept, it must let no exception out, so everything that may throw, the name conversion
// included, sits inside the try block and is turned into an error code.
HRESULT RoGetActivationFactory(std::u16string_view className, const GUID& iid, void** factory) noexcept
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    try {
        const std::string name = Utf16ToUtf8(className);
        if (className.empty())
            return Fail(E_INVALIDARG, "A class name is required", name);

        // A registered class hides a manifest entry of the same name, and the manifest is then not
        // read at all.
        if (auto creator = FindPlatformClass(className)) {
            ComPtr<IActivationFactory> made = (*creator)();
            if (!made)
                return Fail(E_POINTER, "The platform made no factory", name);
            return QueryFactory(made, iid, factory, name);
        }

        // The manifest is opened anew for each such lookup, so an edit takes effect on the next
        // activation.
        auto libraryPath = ManifestLibrary(name);
        if (!libraryPath)
            return Fail(REGDB_E_CLASSNOTREG, "Class not registered", name);
        std::shared_ptr<const ActivationLibrary> library;
        if (HRESULT hr = LoadActivationLibrary(*libraryPath, library); FAILED(hr)) {
            // Must be fetched before Fail, which originates a new error; the loader's own message
            // is carried over into that one.
            auto loaderError = GetRestrictedErrorInfo();
            return Fail(hr, loaderError ? loaderError->message : "The library cannot be loaded", name);
        }
        ComPtr<IActivationFactory> made;
        const std::u16string ownName(className);
        if (HRESULT hr = library->GetActivationFactory(ownName, made); FAILED(hr))
            return Fail(hr, "The library does not provide the class", name);
        return QueryFactory(made, iid, factory, name);
    } catch (...) {
        return OriginateCurrentException();
    }
}

} // namespace Platform::WinRT
