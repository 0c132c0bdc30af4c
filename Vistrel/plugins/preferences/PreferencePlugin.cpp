/*
 * Keeps the application's preferences as texts in the owner's storage and carries out the ones
 * with an outside effect: the start-up entry and the desktop link. Getters and setters go to
 * storage each time, so no preference value is cached here. A setter writes and announces a change
 * only when the stored number differs, while a getter that finds nothing stored writes its default
 * without announcing it. The constructor only gathers paths and the language code; SetReady must
 * follow to set the real link name, write the start-up entry and begin listening for setting
 * changes.
 */
#include "Vistrel/plugins/preferences/PreferencePlugin.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/LanguageLibrary.h"
#include "Vistrel/core/system/WRTExtension.h"

#include "Platform/com/ComClasses.h"
#include "Platform/com/ShellLinkClass.h"
#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/desktop/WindowMessages.h"

#include <charconv>
#include <mutex>
#include <optional>

namespace Lumira {

namespace {

constexpr std::string_view ProductName = "Norvik Vistrel";

// A stored decimal text; nullopt when empty or not a number.
std::optional<std::int64_t> Decimal(const std::string& text)
{
    // The whole text must be a number: "12" gives 12, while "12a" stops before the end and gives
    // nullopt. A number too large for 64 bits is reported through error and gives nullopt too.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// An empty result means that the desktop folder could not be found, so callers must test for it
// before using the path.
std::string DesktopLinkPath(std::string_view fileName)
{
    const std::string desktop = Platform::KnownFolderPath(Platform::KnownFolder::Desktop);
    return desktop.empty() ? std::string() : desktop + "\\" + std::string(fileName);
}

// Failures are not reported: the preference is stored all the same.
void SaveShortcut(const std::string& linkPath, const std::string& target, const std::string& description)
{
    Platform::IShellLinkW* link = nullptr;
    if (FAILED(Platform::CoCreateInstance(Platform::CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                          Platform::IShellLinkW::IID, reinterpret_cast<void**>(&link)))) {
        return;
    }
    // Failures are not reported: a link that misses its path or description is
    // not saved, and one that cannot be saved is simply not there.
    if (SUCCEEDED(link->SetPath(target)) && SUCCEEDED(link->SetDescription(description))) {
        // The file interface is a second reference to the same link object, so it is released
        // separately from link.
        Platform::IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(Platform::IPersistFile::IID, reinterpret_cast<void**>(&file)))) {
            static_cast<void>(file->Save(linkPath, TRUE));
            file->Release();
        }
    }
    link->Release();
}

using EnableStartupTaskProc = void (*)(bool enable, const char16_t* taskName);

EnableStartupTaskProc StartupTaskFunction()
{
    // The lookup runs once per process and its result is kept, even when it is null. The extension
    // must therefore be loaded before the first call; a later load would not be noticed.
    static std::once_flag once;
    static EnableStartupTaskProc function = nullptr;
    std::call_once(once, [] {
        if (HMODULE extension = GetWRTExtension()) {
            function = reinterpret_cast<EnableStartupTaskProc>(
                Platform::GetProcAddress(extension, EnableStartupTaskFunction));
        }
    });
    return function;
}

} // namespace

// The link name given here is a placeholder that SetReady replaces. The executable path stays
// empty when the module name cannot be read.
PreferencePlugin::PreferencePlugin(IProduct* owner)
    : PlugInBase(owner, Id), executablePath_(Platform::GetModuleFileName(nullptr).value_or("")),
      shortcutPath_(DesktopLinkPath("_undefined_shortcut.lnk")), languageCode_(GetUILanguageCode())
{
}

// Listening ends before the members and the base class are destroyed, so no event reaches a
// half-destroyed plug-in.
PreferencePlugin::~PreferencePlugin() { listener_.UnlistenAll(); }

bool PreferencePlugin::GetName(std::string& name) const
{
    name = "PreferencePlugin";
    return true;
}

// Null when there is no owner or when the owner does not implement IStorage; callers must check.
IStorage* PreferencePlugin::Storage() const { return dynamic_cast<IStorage*>(GetOwner()); }

void PreferencePlugin::FireChange(std::string_view name)
{
    if (IProduct* owner = GetOwner()) {
        // The arguments live on the stack and end with this call, so a receiver that needs the
        // name later has to copy it.
        const DataEventArgs args{std::string(name)};
        owner->RaiseData(Id, &args);
    }
}

std::int32_t PreferencePlugin::SetReady()
{
    SetTransparencyRange(120, 255);
    SetShortcutName(std::string(ProductName) + ".lnk");
    listener_.ListenTyped(GetOwner(), SystemEventId::SettingChange, static_cast<ISystemEvent*>(this));
    // Both calls are virtual, so a derived class decides how the start-up state is read and
    // whether the registry is written. Writing on each start also renews the program path in the
    // entry.
    WriteRunKey(GetRunAtStartup());
    const std::int32_t previous = PlugInBase::SetReady();
    // A repeated call finds the plug-in already Ready and does not announce it again.
    if (previous != Ready) {
        Announce(Ready);
    }
    return previous;
}

// Missing or empty text gives the default, but text that is not a number counts as 0 and gives
// false, whatever the default is. Any number other than 0 is true.
bool PreferencePlugin::GetBoolPreference(std::string_view name, bool defaultValue)
{
    IStorage* storage = Storage();
    if (storage == nullptr) {
        return defaultValue;
    }
    std::string text;
    if (storage->GetString(IStorage::UserHive, name, text, {}) && !text.empty()) {
        return Decimal(text).value_or(0) != 0;
    }
    storage->SetString(IStorage::UserHive, name, defaultValue ? "1" : "0", {});
    return defaultValue;
}

// The comparison is with exactly 1 or 0: a stored "2" reads as true, yet setting true rewrites it
// as "1" and announces a change. False is returned only when there is no storage.
bool PreferencePlugin::SetBoolPreference(std::string_view name, bool value)
{
    IStorage* storage = Storage();
    if (storage == nullptr) {
        return false;
    }
    std::string text;
    if (storage->GetString(IStorage::UserHive, name, text, {}) && !text.empty()) {
        if (Decimal(text) == std::optional<std::int64_t>(value ? 1 : 0)) {
            return true;
        }
    }
    storage->SetString(IStorage::UserHive, name, value ? "1" : "0", {});
    FireChange(name);
    return true;
}

void PreferencePlugin::SetTransparency(std::int32_t value)
{
    // A value outside the range becomes the maximum, not the nearest limit: with 120 to 255, a
    // value of 50 is stored as 255.
    if (value < minimum_.load() || value > maximum_.load()) {
        value = maximum_.load();
    }
    IStorage* storage = Storage();
    if (storage == nullptr) {
        return;
    }
    std::string text;
    if (storage->GetString(IStorage::UserHive, "transparency", text, {}) && Decimal(text) == value) {
        return;
    }
    storage->SetString(IStorage::UserHive, "transparency", std::to_string(value), {});
    FireChange("transparency");
}

// A missing or unreadable value is replaced in storage by the current maximum, without a change
// event. With no storage the result is 0, which lies outside the range that SetReady sets.
std::int32_t PreferencePlugin::GetTransparency()
{
    IStorage* storage = Storage();
    if (storage == nullptr) {
        return 0;
    }
    std::string text;
    if (storage->GetString(IStorage::UserHive, "transparency", text, {})) {
        if (auto value = Decimal(text)) {
            return static_cast<std::int32_t>(*value);
        }
    }
    storage->SetString(IStorage::UserHive, "transparency", std::to_string(maximum_.load()), {});
    return maximum_.load();
}

void PreferencePlugin::SetTransparencyRange(std::int32_t minimum, std::int32_t maximum)
{
    minimum_.store(minimum);
    maximum_.store(maximum);
}

std::int32_t PreferencePlugin::GetTransparencyRange(std::int32_t& minimum, std::int32_t& maximum)
{
    minimum = minimum_.load();
    maximum = maximum_.load();
    return maximum;
}

// The entry is written even when the preference already has this value. The result comes from
// storing the preference, not from writing the entry.
bool PreferencePlugin::SetRunAtStartup(bool value)
{
    WriteRunKey(value);
    return SetBoolPreference("run_at_startup", value);
}

bool PreferencePlugin::GetRunAtStartup() { return GetBoolPreference("run_at_startup", true); }

bool PreferencePlugin::WriteRunKey(bool value)
{
    if (!value) {
        // Open is used instead of Create, so switching off does not make a key that was not there.
        auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, RunKeyPath);
        if (!key) {
            return false;
        }
        // A value that was never there is as gone as a deleted one.
        return key->DeleteValue(RunValueName) || Platform::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, RunKeyPath);
    if (!key) {
        return false;
    }
    std::string folder;
    if (IStorage* storage = Storage()) {
        storage->GetDataFolder(IStorage::ProgramFolder, folder);
    }
    // The quotes keep a folder with spaces together as one program path, apart from the argument
    // after it.
    return key->SetString(RunValueName, "\"" + folder + "\\Vistrel.exe\" startup_folder");
}

bool PreferencePlugin::SetEnableShortcut(bool value)
{
    // The old preference has to be read before SetBoolPreference overwrites it, as the link file
    // is touched only when the value changes. The lock keeps the path and description steady while
    // the file is written or deleted.
    if (value != GetEnableShortcut()) {
        std::lock_guard lock(shortcutMutex_);
        if (value) {
            SaveShortcut(shortcutPath_, executablePath_, shortcutDescription_);
        } else {
            // Failures are not reported: a shortcut that cannot be deleted is still there next time.
            static_cast<void>(Platform::DeleteFile(shortcutPath_));
        }
    }
    return SetBoolPreference("enable_shortcut", value);
}

bool PreferencePlugin::SetShortcutName(std::string_view fileName)
{
    const std::string path = DesktopLinkPath(fileName);
    // Without a desktop folder the former path is kept. Only the path changes here; no file is
    // renamed.
    if (!path.empty()) {
        std::lock_guard lock(shortcutMutex_);
        shortcutPath_ = path;
    }
    return true;
}

bool PreferencePlugin::SetShortcutDescription(std::string_view description)
{
    std::lock_guard lock(shortcutMutex_);
    shortcutDescription_ = std::string(description);
    return true;
}

std::string PreferencePlugin::GetShortcutPath() const
{
    std::lock_guard lock(shortcutMutex_);
    return shortcutPath_;
}

void PreferencePlugin::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    if (eventId != SystemEventId::SettingChange || message == nullptr || message->wParam != 0) {
        return;
    }
    const std::string code = GetUILanguageCode();
    {
        // Comparing and replacing the code under one lock lets a single thread act on a change
        // when several notifications arrive for it. The lock is released before the library is
        // loaded and the event raised, so a receiver's work does not run under it.
        std::lock_guard lock(languageMutex_);
        if (code == languageCode_) {
            return;
        }
        languageCode_ = code;
    }
    LoadResourceLibrary();
    FireChange(LanguageChangedEvent);
}

bool PreferencePlugin_NorvikAIO::SetRunAtStartup(bool value)
{
    // Loading comes first because StartupTaskFunction remembers its first lookup. If the library
    // lacks the function, only the preference is stored.
    LoadWRTExtension();
    if (GetWRTExtension() != nullptr) {
        if (auto enable = StartupTaskFunction()) {
            const std::u16string task = Platform::Utf8ToUtf16(StartupTaskName);
            enable(value, task.c_str());
        }
    } else {
        WriteRunKey(value);
    }
    return SetBoolPreference("run_at_startup", value);
}

// The base SetReady calls this method, so the extension is already loaded during start-up.
bool PreferencePlugin_NorvikAIO::GetRunAtStartup()
{
    LoadWRTExtension();
    return PreferencePlugin::GetRunAtStartup();
}

} // namespace Lumira
