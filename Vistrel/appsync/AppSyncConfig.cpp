/*
 * Keeps the list of applications with their presets and moves it between memory, the XML
 * configuration and the per-profile action store. Load reads the XML first and falls back to the
 * tuning file, into which it merges stored or imported presets. New and changed records pass
 * through StoreSettingLocked, which assigns ids and keeps settings_, settingKeys_ and actionStore_
 * in step. Public methods take settingsLock_, while those ending in Locked expect the caller to
 * hold it already. The shared instance is created on first use and let go by Release, though a
 * caller's shared_ptr can keep it alive longer.
 */
#include "Vistrel/appsync/AppSyncConfig.h"

#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppFileIcon.h"
#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/RecordBytes.h"
#include "Vistrel/appsync/XmlValueElement.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/ExclusiveFile.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <sstream>

namespace Lumira {
namespace {

using AppSync::_SETTING;

constexpr std::string_view ConfigFileName = "AppsyncConfig.xml";
constexpr std::string_view TuningFileName = "apptuning.cfg";
constexpr std::string_view OldPresetsFile = "\\Lumira\\Colvane\\Appsync\\AppSync.xml";
constexpr std::string_view EnabledValue = "ApplicationSync";
// Three 32-bit fields: where the records start, the size of a record and the number of records.
constexpr std::uint32_t TuningHeaderMin = 12;
constexpr UINT NoChangeText = 115;
constexpr std::u16string_view Exe = u".exe";

std::mutex instanceMutex;
// Both callers hold instanceMutex, which guards the pointer in the slot.
std::shared_ptr<AppSyncConfig>& InstanceSlot()
{
    // Never destroyed: a plug-in worker still running while the process ends may hold or ask for it.
    static std::shared_ptr<AppSyncConfig>& slot = *new std::shared_ptr<AppSyncConfig>;
    // The comma expression makes the registration part of a static initializer, so it happens
    // once, on the first use of the slot.
    static const bool registered = (Platform::RegisterProcessReset([] { AppSyncConfig::Release(); }), true);
    (void)registered;
    return slot;
}

std::u16string Text(const char* utf8) { return Platform::Utf8ToUtf16(utf8); }
std::string Utf8(std::u16string_view text) { return Platform::Utf16ToUtf8(text); }

// The "value" attribute of the first child element named `name`; empty when missing.
std::u16string ValueOf(pugi::xml_node parent, const char* name)
{
    // pugixml hands out null handles for a missing child or attribute, and their value reads as
    // "", so the chain needs no checks.
    return Text(parent.child(name).attribute("value").value());
}

// Rebuilds an identity from a record's path and display name. It carries no icon and no list of
// alternatives, so it can hold less than the identity stored beside the record.
AppID IdentityOf(const _SETTING& record)
{
    return AppID(std::u16string(AppSync::FieldText(record.path)), std::u16string(AppSync::FieldText(record.displayName)),
                 u"", nullptr, 0);
}

std::u16string DisplayText(const AppID& identity)
{
    return identity.displayName.empty() ? identity.fileName : identity.displayName;
}

// Both adding paths call this before the record is matched or stored, so paths enter the list in
// one case.
void LowerPath(_SETTING& record)
{
    AppSync::SetFieldText(record.path, ToLowerPath(AppSync::FieldText(record.path)));
}

bool EndsWith(std::u16string_view text, std::u16string_view end)
{
    // The size test has to come first: for a one-character text and ".exe", 1 - 4 would wrap
    // around and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Accepts three layouts: an AppID element with a List of alternatives, an AppID with a single name
// and description, and an App that carries both directly.
AppID ReadAppId(pugi::xml_node app)
{
    const pugi::xml_node id = app.child("AppID");
    if (id) {
        if (const pugi::xml_node list = id.child("List")) {
            std::vector<AppInfo> infos;
            for (pugi::xml_node entry : list.children("ID")) {
                std::u16string path = ValueOf(entry, "name");
                // 3 stands for a path that does not end in ".exe"; for one that does, is_uwp
                // selects 1 or 0. FormatXml writes "1" for kind 1, so that kind survives a round
                // trip with an .exe path.
                std::int32_t kind = 3;
                if (EndsWith(path, Exe)) {
                    kind = entry.child("is_uwp").attribute("value").as_int(0) != 0 ? 1 : 0;
                }
                infos.emplace_back(std::move(path), ValueOf(entry, "description"), kind, u"");
            }
            return AppID(std::move(infos));
        }
        return AppID(ValueOf(id, "name"), ValueOf(id, "description"), u"", nullptr, 0);
    }
    return AppID(ValueOf(app, "name"), ValueOf(app, "description"), u"", nullptr, 0);
}

// The text of an element: its first text or CDATA child.
std::u16string ElementText(pugi::xml_node node)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            return Text(child.value());
        }
    }
    return {};
}

// The decimal number at the start of a text; 0 when there is none.
std::int32_t LeadingNumber(std::u16string_view text)
{
    std::int64_t value = 0;
    for (const char16_t c : text) {
        // Stops at the first non-digit, so "12abc" gives 12 and "-5" gives 0. The limit is tested
        // before the next digit is added, so value stays far inside 64 bits; "99999999999" stops
        // after ten digits and is returned as INT32_MAX.
        if (c < u'0' || c > u'9' || value > INT32_MAX) {
            break;
        }
        value = value * 10 + (c - u'0');
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// Load returns 0 for success, so a failure without an error code is reported as access denied
// instead of 0.
DWORD FailureCode()
{
    const DWORD error = Platform::GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
}

// Returns the whole file or nothing: a failed read drops the chunks gathered so far, and an empty
// chunk marks the end.
std::optional<std::string> ReadExclusive(const std::filesystem::path& path)
{
    auto file = Platform::ExclusiveFile::Open(path, Platform::ExclusiveFile::Mode::ReadExisting);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    for (;;) {
        auto chunk = file->Read(1 << 16);
        if (!chunk) {
            return std::nullopt;
        }
        if (chunk->empty()) {
            return bytes;
        }
        bytes += *chunk;
    }
}

} // namespace

// A missing storage or value leaves enabled_ at its initial value.
AppSyncConfig::AppSyncConfig(IStorage* storage) : storage_(storage)
{
    std::string text;
    if (storage_ != nullptr && storage_->GetString(IStorage::UserHive, EnabledValue, text, {})) {
        enabled_ = LeadingNumber(Platform::Utf8ToUtf16(text));
    }
}

// The cache owns the handles in icons_. Icons carried by identities are not destroyed here.
AppSyncConfig::~AppSyncConfig()
{
    for (const auto& [id, icon] : icons_) {
        Platform::DestroyIcon(icon);
    }
}

std::shared_ptr<AppSyncConfig> AppSyncConfig::Instance()
{
    std::lock_guard lock(instanceMutex);
    auto& slot = InstanceSlot();
    if (!slot) {
        slot = std::make_shared<AppSyncConfig>(dynamic_cast<IStorage*>(GetProduct()));
    }
    return slot;
}

void AppSyncConfig::Release()
{
    std::shared_ptr<AppSyncConfig> last;
    {
        std::lock_guard lock(instanceMutex);
        // Swapping empties the slot under the lock, so the next Instance call creates a new object
        // while the old one goes away.
        last.swap(InstanceSlot());
    }
    // Destroyed here, outside the lock, unless a caller still holds it.
}

void AppSyncConfig::SetProfileName(std::u16string name)
{
    std::lock_guard lock(settingsLock_);
    profileName_ = std::move(name);
}

std::u16string AppSyncConfig::ProfileName() const
{
    std::lock_guard lock(settingsLock_);
    return profileName_;
}

void AppSyncConfig::SetDataFolder(std::u16string folder)
{
    std::lock_guard lock(settingsLock_);
    dataFolder_ = std::move(folder);
}

std::u16string AppSyncConfig::DataFolder() const
{
    std::lock_guard lock(settingsLock_);
    return dataFolder_;
}

void AppSyncConfig::SetActionFolder(std::u16string folder)
{
    std::lock_guard lock(settingsLock_);
    actionStore_.SetFolder(std::move(folder));
}

std::int32_t AppSyncConfig::IsEnabled() const
{
    std::lock_guard lock(settingsLock_);
    return enabled_;
}

void AppSyncConfig::SetEnabled(std::int32_t value)
{
    std::lock_guard lock(settingsLock_);
    // An unchanged value causes no write. Memory keeps the exact number but storage gets "1" or
    // "0", so 5 stays 5 here and reads back as 1 in a new instance.
    if (value == enabled_) {
        return;
    }
    enabled_ = value;
    if (storage_ != nullptr) {
        (void)storage_->SetString(IStorage::UserHive, EnabledValue, value != 0 ? "1" : "0", {});
    }
}

// Returns 0 on success, and also when no data folder is set, in which case the current list is
// kept. An error code means that neither the XML nor the tuning file could be read.
std::uint32_t AppSyncConfig::Load()
{
    std::lock_guard lock(settingsLock_);
    if (dataFolder_.empty()) {
        return 0;
    }
    // The list has to be emptied first, because adding refuses applications that are already in
    // it.
    settings_.Clear();
    settingKeys_.clear();
    actionStore_.Load(profileName_);
    // A missing or malformed XML adds no records, so the fallback below starts from an empty list.
    if (ReadXmlLocked() == 0) {
        return 0;
    }

    const auto tuningPath = Platform::MapWindowsPath(Utf8(dataFolder_) + std::string(TuningFileName));
    const auto bytes = tuningPath ? ReadExclusive(*tuningPath) : std::nullopt;
    if (!bytes) {
        return FailureCode();
    }
    // A tuning file that can be read but has a bad layout counts as one without records; presets
    // from an old file can still be merged in.
    std::vector<_SETTING> defaults = ParseTuningFile(*bytes).value_or(std::vector<_SETTING>{});

    if (!profileName_.empty()) {
        if (actionStore_.Load(profileName_) == 1) {
            // A copy: unmatched records are removed from the list while it is walked.
            const std::vector<AppActionRecord> records = *actionStore_.List(profileName_);
            for (const AppActionRecord& record : records) {
                const std::u16string_view app = AppSync::FieldText(record.app);
                auto match = std::find_if(defaults.begin(), defaults.end(), [&](const _SETTING& setting) {
                    return AppSync::FieldText(setting.path) == app;
                });
                if (match != defaults.end()) {
                    // The preset saved for the profile replaces the one the tuning file suggests.
                    AppSync::SetFieldText(match->preset, AppSync::FieldText(record.value));
                } else {
                    actionStore_.Remove(profileName_, app);
                }
            }
        } else {
            std::vector<_SETTING> imported;
            if (ImportOldPresets(imported)) {
                MergeOldPresetsLocked(defaults, imported);
            }
        }
    }
    AddRecordsLocked(defaults.data(), defaults.size());
    return 0;
}

// Puts imported presets into both the action store and the defaults. For a path already among the
// defaults only the preset is taken over; an unknown path is appended as a whole record. The store
// is saved straight away, so that a later Load can take the presets from there instead of
// importing again.
void AppSyncConfig::MergeOldPresetsLocked(std::vector<_SETTING>& defaults, const std::vector<_SETTING>& imported)
{
    for (const _SETTING& record : imported) {
        const std::u16string_view path = AppSync::FieldText(record.path);
        actionStore_.AddAndSet(profileName_, path, AppSync::FieldText(record.preset));
        auto match = std::find_if(defaults.begin(), defaults.end(),
                                  [&](const _SETTING& setting) { return AppSync::FieldText(setting.path) == path; });
        if (match != defaults.end()) {
            AppSync::SetFieldText(match->preset, AppSync::FieldText(record.preset));
        } else {
            defaults.push_back(record);
        }
    }
    (void)actionStore_.Save(profileName_);
}

// Clears the list first, so it is empty on failure. A well-formed file without records counts as a
// success.
bool AppSyncConfig::ImportOldPresets(std::vector<_SETTING>& list)
{
    list.clear();
    const std::string path = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + std::string(OldPresetsFile);
    const auto host = Platform::MapWindowsPath(path);
    const auto bytes = host ? Platform::ReadWholeFile(*host) : std::nullopt;
    if (!bytes) {
        return false;
    }
    auto records = ReadOldPresetsText(*bytes);
    if (!records) {
        return false;
    }
    list = std::move(*records);
    return true;
}

// Reads the older layout, in which a preset is a number in the profile element and not a name.
// Nothing is returned when the XML does not parse or is nested too deeply.
std::optional<std::vector<_SETTING>> AppSyncConfig::ReadOldPresetsText(std::string_view bytes)
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()) || !Platform::XmlNestingWithin(document)) {
        return std::nullopt;
    }
    // Without the plug-in's action no number names a preset: presets stay empty.
    IAppSync* plugin = ExistingPluginAs<IAppSync>(GetProduct(), PluginIds::AppSync);
    IAppSyncAction* action = plugin != nullptr ? plugin->GetAction() : nullptr;

    std::vector<_SETTING> records;
    for (pugi::xml_node node : document.child("AppSync").children()) {
        if (node.type() != pugi::node_element && node.type() != pugi::node_pcdata &&
            node.type() != pugi::node_cdata) {
            continue;
        }
        _SETTING record;
        AppSync::SetFieldText(record.path, ElementText(node.child("name")));
        AppSync::SetFieldText(record.displayName, ElementText(node.child("description")));
        if (const pugi::xml_node profile = node.child("profile"); profile && action != nullptr) {
            char16_t name[_SETTING::TextUnits] = {};
            // The plug-in's action turns the number into a name. The buffer starts zeroed because
            // a number out of range can leave it untouched, and the preset then stays empty.
            action->GetPresetName(LeadingNumber(ElementText(profile)), name, _SETTING::TextUnits);
            name[_SETTING::TextUnits - 1] = u'\0';
            AppSync::SetFieldText(record.preset, AppSync::FieldText(name));
        }
        records.push_back(record);
    }
    return records;
}

// A file that cannot be read gives -1 just like a malformed one, and Load falls back on either.
std::int32_t AppSyncConfig::ReadXmlLocked()
{
    const auto path = Platform::MapWindowsPath(Utf8(dataFolder_) + std::string(ConfigFileName));
    const auto bytes = path ? Platform::ReadWholeFile(*path) : std::nullopt;
    return bytes ? ReadXmlTextLocked(*bytes) : -1;
}

std::int32_t AppSyncConfig::ReadXmlText(std::string_view bytes)
{
    std::lock_guard lock(settingsLock_);
    return ReadXmlTextLocked(bytes);
}

// The text is checked before the first record is added, so -1 leaves the list as it was. A
// document without an AppSync root gives 0 and no records.
std::int32_t AppSyncConfig::ReadXmlTextLocked(std::string_view bytes)
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()) || !Platform::XmlNestingWithin(document)) {
        return -1;
    }
    for (pugi::xml_node app : document.child("AppSync").children("App")) {
        const AppID identity = ReadAppId(app);
        _SETTING record;
        AppSync::SetFieldText(record.preset, ValueOf(app, "preset"));
        AppSync::SetFieldText(record.path, identity.GetKey());
        AppSync::SetFieldText(record.displayName, ValueOf(app, "displayname"));
        // A repeated application is refused here, so the first App element for it stands.
        AddSettingLocked(identity, record);
    }
    return 0;
}

std::string AppSyncConfig::FormatXml()
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSync");
    {
        // The lock covers the walk over the records; turning the finished document into text needs
        // no shared state.
        std::lock_guard lock(settingsLock_);
        for (const auto& [identity, record] : settings_.Items()) {
            pugi::xml_node app = root.append_child("App");
            pugi::xml_node id = app.append_child("AppID");
            // Mirrors ReadAppId: alternatives go into a List of ID elements, and an identity
            // without them is written as a single name and description.
            if (!identity.alternatives.empty()) {
                pugi::xml_node list = id.append_child("List");
                for (const AppInfo& info : identity.alternatives) {
                    pugi::xml_node entry = list.append_child("ID");
                    AppendValueElement(entry, "name", Utf8(info.path));
                    AppendValueElement(entry, "description", Utf8(info.name));
                    AppendValueElement(entry, "is_uwp", info.kind == 1 ? "1" : "0");
                }
            } else {
                AppendValueElement(id, "name", Utf8(identity.GetKey()));
                AppendValueElement(id, "description", Utf8(DisplayText(identity)));
            }
            AppendValueElement(app, "displayname", Utf8(AppSync::FieldText(record.displayName)));
            AppendValueElement(app, "preset", Utf8(AppSync::FieldText(record.preset)));
        }
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

bool AppSyncConfig::Save()
{
    // FormatXml takes the lock itself, so it is called before the lock below.
    const std::string text = FormatXml();
    std::lock_guard lock(settingsLock_);
    const auto path = Platform::MapWindowsPath(Utf8(dataFolder_) + std::string(ConfigFileName));
    bool written = path && Platform::WriteFileAtomic(*path, text);
    if (!profileName_.empty()) {
        // The store's Save stands on the left so that it runs even when writing the XML failed;
        // the result is true if both worked.
        written = actionStore_.Save(profileName_) == 0 && written;
    }
    return written;
}

std::optional<std::vector<_SETTING>> AppSyncConfig::ParseTuningFile(std::string_view bytes)
{
    if (bytes.size() < TuningHeaderMin) {
        return std::nullopt;
    }
    // Held in 64 bits so that the size sum below cannot wrap, whatever count and record size the
    // file gives.
    const std::uint64_t header = RecordBytes::ReadU32(bytes, 0);
    const std::uint32_t recordSize = RecordBytes::ReadU32(bytes, 4);
    const auto count = static_cast<std::int32_t>(RecordBytes::ReadU32(bytes, 8));
    // The records have to fill the file exactly: with a 12-byte header and 3 records it must be 12
    // + 3 * SettingBytes long. This also ties count to the real file size before memory is
    // reserved for it.
    if (header < TuningHeaderMin || header > bytes.size() || recordSize != RecordBytes::SettingBytes || count < 0 ||
        header + static_cast<std::uint64_t>(count) * recordSize != bytes.size()) {
        return std::nullopt;
    }
    std::vector<_SETTING> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        records.push_back(RecordBytes::ReadSetting(bytes, static_cast<std::size_t>(header + std::uint64_t(i) * recordSize)));
    }
    return records;
}

// Searches in two passes. The first looks for the same application in the whole list, so a true
// match near the end beats a loose one near the start. The second compares descriptions, file
// names and display texts. The index is valid until the list changes.
std::size_t AppSyncConfig::FindSettingLocked(const AppID& identity)
{
    const auto& items = settings_.Items();
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (SameApplication(items[at].first, identity)) {
            return at;
        }
    }
    std::u16string description;
    // Without a readable file description the key stands in for it.
    if (!GetFileDescription(identity.GetKey(), description)) {
        description = identity.GetKey();
    }
    const std::u16string display = DisplayText(identity);
    for (std::size_t at = 0; at < items.size(); ++at) {
        const auto& [stored, record] = items[at];
        const std::u16string_view name = AppSync::FieldText(record.displayName);
        const std::u16string_view path = AppSync::FieldText(record.path);
        // A display name equal to the path tells nothing more than the path does, so such records
        // are compared by path alone. For the others a matching description or display text is
        // enough, unless the display text is the wildcard marker, which would match unrelated
        // entries.
        if (name != path) {
            if (description == name || path == identity.fileName ||
                (display != WildcardMarker && DisplayText(stored) == display)) {
                return at;
            }
        } else if (path == identity.fileName) {
            return at;
        }
    }
    return NotFound;
}

bool AppSyncConfig::GetSettingById(_SETTING& record, std::int32_t id)
{
    std::lock_guard lock(settingsLock_);
    for (const auto& item : settings_.Items()) {
        if (item.second.id == id) {
            record = item.second;
            return true;
        }
    }
    return false;
}

bool AppSyncConfig::GetIdentityById(AppID& identity, std::int32_t id)
{
    std::lock_guard lock(settingsLock_);
    for (const auto& item : settings_.Items()) {
        if (item.second.id == id) {
            identity = item.first;
            return true;
        }
    }
    return false;
}

bool AppSyncConfig::GetSetting(_SETTING* record, const AppID& identity)
{
    std::lock_guard lock(settingsLock_);
    return GetSettingLocked(record, identity);
}

bool AppSyncConfig::GetSettingLocked(_SETTING* record, const AppID& identity)
{
    const std::size_t at = FindSettingLocked(identity);
    if (at == NotFound) {
        return false;
    }
    if (record != nullptr) {
        *record = settings_.Items()[at].second;
    }
    return true;
}

// Decides whether a record needs storing and gives it its id. A new application gets the lowest
// free id from 1 up: with 1, 2 and 4 taken it gets 3. A known one keeps its id, and false means
// that preset and noPoll are both unchanged.
bool AppSyncConfig::PrepareSettingLocked(_SETTING& record)
{
    const std::size_t at = FindSettingLocked(IdentityOf(record));
    if (at == NotFound) {
        std::int32_t id = 1;
        while (settingKeys_.count(id) != 0) {
            ++id;
        }
        record.id = id;
        return true;
    }
    const _SETTING& found = settings_.Items()[at].second;
    if (found.noPoll == record.noPoll && AppSync::FieldText(found.preset) == AppSync::FieldText(record.preset)) {
        return false;
    }
    record.id = found.id;
    return true;
}

// The single place where a record enters the list. The id has to be settled first because
// settingKeys_ is indexed by it, and the caller's record receives the id and size too. The preset
// is also set in the action store under the current profile, where lookups by application find it.
bool AppSyncConfig::StoreSettingLocked(const AppID& identity, _SETTING& record)
{
    if (!PrepareSettingLocked(record)) {
        return false;
    }
    record.size = sizeof(_SETTING);
    *settings_.Insert(identity, _SETTING{}).first = record;
    const std::u16string key = identity.GetKey();
    settingKeys_[record.id] = key;
    actionStore_.Set(profileName_, key, AppSync::FieldText(record.preset));
    return true;
}

bool AppSyncConfig::InsertRecordLocked(_SETTING& record) { return StoreSettingLocked(IdentityOf(record), record); }

bool AppSyncConfig::AddSetting(const AppID& identity, _SETTING& record)
{
    std::lock_guard lock(settingsLock_);
    return AddSettingLocked(identity, record);
}

// Adds new applications only; changes to known ones go through UpdateSetting or SetPreset. The
// icon is cached last because the record has no id until it is stored.
bool AppSyncConfig::AddSettingLocked(const AppID& identity, _SETTING& record)
{
    LowerPath(record);
    if (FindSettingLocked(identity) != NotFound || !StoreSettingLocked(identity, record)) {
        return false;
    }
    CacheIconLocked(record.id, GetFileIcon(AppSync::FieldText(record.path)));
    return true;
}

std::int32_t AppSyncConfig::AddRecords(_SETTING* records, std::size_t count)
{
    std::lock_guard lock(settingsLock_);
    return AddRecordsLocked(records, count);
}

// Returns 1 if at least one record was added, not how many: three new records also give 1. Known
// applications are skipped, and a null array adds nothing.
std::int32_t AppSyncConfig::AddRecordsLocked(_SETTING* records, std::size_t count)
{
    std::int32_t added = 0;
    for (std::size_t i = 0; records != nullptr && i < count; ++i) {
        _SETTING& record = records[i];
        LowerPath(record);
        if (FindSettingLocked(IdentityOf(record)) == NotFound && InsertRecordLocked(record)) {
            CacheIconLocked(record.id, GetFileIcon(AppSync::FieldText(record.path)));
            added = 1;
        }
    }
    return added;
}

// The counterpart of adding: the application has to be known already. False also means that preset
// and noPoll were the same as before.
bool AppSyncConfig::UpdateSetting(_SETTING& record)
{
    std::lock_guard lock(settingsLock_);
    return FindSettingLocked(IdentityOf(record)) != NotFound && InsertRecordLocked(record);
}

bool AppSyncConfig::SetPreset(std::int32_t id, std::u16string_view preset)
{
    std::lock_guard lock(settingsLock_);
    for (const auto& item : settings_.Items()) {
        if (item.second.id != id) {
            continue;
        }
        if (preset == AppSync::FieldText(item.second.preset)) {
            return false;
        }
        // Works on a copy because storing modifies the list being walked, and returns right after
        // for the same reason.
        _SETTING record = item.second;
        AppSync::SetFieldText(record.preset, preset);
        record.noPoll = 0;
        return FindSettingLocked(IdentityOf(record)) != NotFound && InsertRecordLocked(record);
    }
    return false;
}

// Frees the id, so the next new application may receive it again.
bool AppSyncConfig::RemoveSetting(std::int32_t id)
{
    std::lock_guard lock(settingsLock_);
    settingKeys_.erase(id);
    const auto& items = settings_.Items();
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (items[at].second.id == id) {
            // Copied out before EraseAt, since the record is gone afterwards and its key is still
            // needed for the action store.
            const AppID identity = IdentityOf(items[at].second);
            settings_.EraseAt(at);
            actionStore_.Remove(profileName_, identity.GetKey());
            return true;
        }
    }
    return false;
}

// On entry count is the room in the array, on return the number copied: with 3 records stored, 10
// becomes 3 and 2 stays 2. A null array leaves count unchanged.
void AppSyncConfig::GetSettings(_SETTING* records, std::int32_t& count)
{
    if (records == nullptr) {
        return;
    }
    std::lock_guard lock(settingsLock_);
    const auto& items = settings_.Items();
    std::int32_t copied = 0;
    for (std::size_t at = 0; at < items.size() && copied < count; ++at) {
        records[copied++] = items[at].second;
    }
    count = copied;
}

void AppSyncConfig::GetLocalizedSettings(_SETTING* records, IAppSync* plugin, std::int32_t& count)
{
    // Translation works on the caller's copies. The list keeps its stored names, and the lock is
    // released again before the plug-in is called.
    GetSettings(records, count);
    if (records == nullptr || plugin == nullptr) {
        return;
    }
    IAppSyncAction* action = plugin->GetAction();
    for (std::int32_t i = 0; i < count; ++i) {
        if (action != nullptr) {
            std::u16string preset(AppSync::FieldText(records[i].preset));
            action->ToDisplayText(preset);
            AppSync::SetFieldText(records[i].preset, preset);
        }
        AppSync::SetFieldText(records[i].displayName,
                              plugin->GetDisplayName(std::u16string(AppSync::FieldText(records[i].displayName))));
    }
}

std::size_t AppSyncConfig::SettingCount()
{
    std::lock_guard lock(settingsLock_);
    return settings_.Size();
}

// False for an unknown application and for one whose preset is the localized no-change text. In
// the second case the record has been filled in all the same.
bool AppSyncConfig::HasPreset(const AppID& identity, _SETTING& record)
{
    std::lock_guard lock(settingsLock_);
    return GetSettingLocked(&record, identity) &&
           AppSync::FieldText(record.preset) != Platform::Utf8ToUtf16(LoadResString(NoChangeText));
}

// Uses the strict comparison alone, without the looser second pass of FindSettingLocked. An
// unknown application comes back as it was passed in.
AppID AppSyncConfig::ResolveAppId(const AppID& identity)
{
    std::lock_guard lock(settingsLock_);
    for (const auto& item : settings_.Items()) {
        if (SameApplication(item.first, identity)) {
            return item.first;
        }
    }
    return identity;
}

// Runs the callback under the lock, so CacheIconLocked cannot destroy the handle while it is in
// use; the callback must not keep the handle afterwards. An icon carried by the identity goes
// before the cached one. An empty callback just tests whether there is an icon.
bool AppSyncConfig::WithIcon(std::int32_t id, const std::function<void(HICON)>& use)
{
    std::lock_guard lock(settingsLock_);
    HICON icon = nullptr;
    for (const auto& [identity, record] : settings_.Items()) {
        if (record.id == id && identity.icon != nullptr) {
            icon = identity.icon;
            break;
        }
    }
    if (icon == nullptr) {
        const auto cached = icons_.find(id);
        icon = cached == icons_.end() ? nullptr : cached->second;
    }
    if (icon == nullptr) {
        return false;
    }
    if (use) {
        use(icon);
    }
    return true;
}

void AppSyncConfig::CacheIcon(const _SETTING& record)
{
    // Fetched before the lock is taken, so that getting the icon does not hold up other users of
    // the configuration.
    HICON icon = GetFileIcon(AppSync::FieldText(record.path));
    std::lock_guard lock(settingsLock_);
    CacheIconLocked(record.id, icon);
}

// Takes over the handle and destroys the one it replaces, unless both are the same. A null icon is
// ignored before the slot is touched, so it neither creates an entry nor drops an existing icon.
void AppSyncConfig::CacheIconLocked(std::int32_t id, HICON icon)
{
    if (icon == nullptr) {
        return;
    }
    HICON& slot = icons_[id];
    if (slot != nullptr && slot != icon) {
        Platform::DestroyIcon(slot);
    }
    slot = icon;
}

} // namespace Lumira
