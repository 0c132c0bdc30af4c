/*
 * Keeps string cookies in two stores, the object's own map for names with the page prefix and one
 * process-wide map for the rest. Set and Get pick the store by the same prefix test, so a name is
 * read from where it was written. Load and Save move the process-wide map between memory and an
 * XML file with one "cookie" element per entry. Inserting through Set and refilling through Load
 * share one mutex.
 */
#include "Vistrel/ui/Cookies.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <pugixml.hpp>

#include <mutex>
#include <sstream>

namespace Lumira {

namespace {

constexpr std::string_view PagePrefix = "this.";

LockedMap<std::string, std::string>& GlobalCookieStore()
{
    static LockedMap<std::string, std::string> store;
    // The comma expression registers the reset when the store is first used and yields true, so
    // the static's initialiser runs it once per process.
    static const bool registered = (Platform::RegisterProcessReset([] { store.Clear(); }), true);
    (void)registered;
    return store;
}

// The limit's check and the insert are one step.
std::mutex g_globalSetMutex;

// Gives no path for a null storage or an unknown data folder; Load and Save then both answer
// false.
std::optional<std::filesystem::path> CookieFile(IStorage* storage, std::string_view name)
{
    std::string folder;
    if (storage == nullptr || !storage->GetDataFolder(IStorage::UserDataFolder, folder)) {
        return std::nullopt;
    }
    return Platform::MapWindowsPath(folder + "\\" + std::string(name));
}

bool LoadDocument(IStorage* storage, std::string_view name, pugi::xml_document& document)
{
    const auto file = CookieFile(storage, name);
    if (!file) {
        return false;
    }
    const pugi::xml_parse_result result = document.load_file(file->c_str(), pugi::parse_default, pugi::encoding_auto);
    // A store saved with no cookie is a file without elements: it loads empty,
    // never falling back to the old file's cookies.
    return result || result.status == pugi::status_no_document_element;
}

} // namespace

bool Cookies::Set(std::string_view name, std::string_view value)
{
    const std::string key(name);
    if (name.starts_with(PagePrefix)) {
        if (!value.empty()) {
            page_.Set(key, std::string(value));
        } else if (name == "this.*") {
            // An empty value means erase, and with the star name it empties the page's whole map.
            page_.Clear();
        } else {
            page_.Erase(key);
        }
        // The result tells the caller whether the file is concerned: HtmlPresenter::SetCookie
        // queues a save on true alone.
        return false;
    }
    auto& store = GlobalCookieStore();
    if (!value.empty()) {
        std::lock_guard lock(g_globalSetMutex);
        // The size is tested before the insert, so a store of 200 still takes a cookie and one of
        // 201 does not.
        if (store.Size() < GlobalLimit) {
            store.Set(key, std::string(value));
        } else {
            ErrorPrintW("[Cookies::set] too many cookies");
        }
    } else if (name == "*") {
        store.Clear();
    } else {
        store.Erase(key);
    }
    return true;
}

bool Cookies::Get(std::string_view name, std::string& value) const
{
    const std::string key(name);
    return name.starts_with(PagePrefix) ? page_.Get(key, value) : GlobalCookieStore().Get(key, value);
}

bool Cookies::Load(IStorage* storage)
{
    pugi::xml_document document;
    // The old file is tried when the first one does not load; one that loads empty already counts
    // as loaded.
    if (!LoadDocument(storage, FileName, document) && !LoadDocument(storage, OldFileName, document)) {
        return false;
    }
    auto& store = GlobalCookieStore();
    // Held from the clear to the last insert, so a Set on another thread cannot put a cookie in
    // between and lose it to the clear.
    std::lock_guard lock(g_globalSetMutex);
    store.Clear();
    for (pugi::xml_node cookie : document.children("cookie")) {
        store.Set(cookie.attribute("key").value(), cookie.attribute("value").value());
    }
    return true;
}

bool Cookies::Save(IStorage* storage)
{
    std::map<std::string, std::string> snapshot;
    // The XML is built from a copy, so later changes to the store do not disturb the loop, and the
    // map's order writes the cookies sorted by key.
    GlobalCookieStore().CopyTo(snapshot);
    pugi::xml_document document;
    for (const auto& [key, value] : snapshot) {
        pugi::xml_node cookie = document.append_child("cookie");
        cookie.append_attribute("key") = key.c_str();
        cookie.append_attribute("value") = value.c_str();
    }
    const auto file = CookieFile(storage, FileName);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return Platform::WriteFileAtomic(*file, text.str());
}

std::size_t Cookies::GlobalCount() { return GlobalCookieStore().Size(); }

void Cookies::ResetGlobalForTest() { GlobalCookieStore().Clear(); }

} // namespace Lumira
