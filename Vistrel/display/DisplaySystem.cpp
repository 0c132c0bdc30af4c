/*
 * Keeps the process-wide display system and its map snapshot, and walks the display map with a
 * cursor. One mutex guards the two globals; each system has another for its map and cursor, taken
 * by each method that touches them. Create a system, call Init for its logs, cache and capability
 * object, and end it with Release, which deletes it. Displays enter through InsertDisplay; the
 * lookups move the cursor and return plain pointers that the map still owns.
 */
#include "Vistrel/display/DisplaySystem.h"
#include "Platform/core/ProcessReset.h"

#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <cstring>

namespace {

// Built on first use, like the two globals below, so they are ready even for code that runs during
// static initialisation.
std::mutex& GlobalsMutex()
{
    static std::mutex mutex;
    return mutex;
}

CLumiraDisplaySystem*& CurrentSystem()
{
    static CLumiraDisplaySystem* system = nullptr;
    return system;
}

// A system the test did not release stays the test's; the process forgets it.
void ForgetDisplaySystem();
// The comma expression runs the registration during static initialisation; the variable only gives
// it a place to happen.
const bool g_resetRegistered = (Platform::RegisterProcessReset(ForgetDisplaySystem), true);

DisplayMap& Snapshot()
{
    static DisplayMap snapshot;
    return snapshot;
}

void ForgetDisplaySystem()
{
    {
        std::lock_guard lock(GlobalsMutex());
        CurrentSystem() = nullptr;
        Snapshot().clear();
    }
    // Done after the lock is dropped, since the mutex covers only the pointer and the snapshot.
    SetTraceLogs(nullptr, nullptr);
    SetDisplayCache(nullptr);
}

} // namespace

// An earlier system is not deleted, only displaced; whoever holds it must still call Release.
CLumiraDisplaySystem* CreateDisplaySystem()
{
    auto* system = new CLumiraDisplaySystem();
    std::lock_guard lock(GlobalsMutex());
    CurrentSystem() = system;
    return system;
}

CLumiraDisplaySystem* GetDisplaySystem()
{
    std::lock_guard lock(GlobalsMutex());
    return CurrentSystem();
}

// The copy shares ownership, so displays in it stay alive after the system drops them.
DisplayMap GetDisplaySnapshot()
{
    std::lock_guard lock(GlobalsMutex());
    return Snapshot();
}

void ReplaceDisplaySnapshot(DisplayMap map)
{
    std::lock_guard lock(GlobalsMutex());
    Snapshot() = std::move(map);
}

// The name is cut to 24 characters, null becoming empty, before the cache and the registry key are
// built from it.
int CLumiraDisplaySystem::Init(const char* appName)
{
    SetTraceLogs(std::make_shared<CTraceLog>(), std::make_shared<CTraceLog>());
    appName_ = appName ? std::string(appName).substr(0, 24) : std::string();
    SetDisplayCache(std::make_shared<CCaching>(appName_));
    CreateCapabilityStringObject();
    sdkRegistryKey_ = ("Software\\Lumira\\SDK\\" + appName_).substr(0, 399);
    return 1;
}

void CLumiraDisplaySystem::Release()
{
    SetTraceLogs(nullptr, nullptr);
    SetDisplayCache(nullptr);
    ReleaseCapabilityStringObject();
    {
        std::lock_guard lock(GlobalsMutex());
        // Releasing an older system must not unset a newer one. The logs and cache above are
        // process-wide and go in either case.
        if (CurrentSystem() == this) {
            CurrentSystem() = nullptr;
        }
    }
    delete this;
}

bool CLumiraDisplaySystem::GetDriverNames(std::list<std::string>& names)
{
    names.insert(names.end(), usedDriverNames_.begin(), usedDriverNames_.end());
    return !usedDriverNames_.empty();
}

// No terminator is written: a 5-character name sets 5 bytes, so slots should come in zeroed, and a
// name of 200 or more fills its slot entirely. With 5 slots and 3 names, the count becomes 3.
bool CLumiraDisplaySystem::GetDriverNamesArray(char (*names)[200], int* count)
{
    if (!count) {
        return false;
    }
    if (usedDriverNames_.empty() || !names || *count <= 0) {
        *count = 0;
        return false;
    }
    const auto filled = std::min<std::size_t>(static_cast<std::size_t>(*count), usedDriverNames_.size());
    for (std::size_t i = 0; i < filled; ++i) {
        const auto& name = usedDriverNames_[i];
        std::memcpy(names[i], name.data(), std::min<std::size_t>(name.size(), 200));
    }
    *count = static_cast<int>(filled);
    return true;
}

int CLumiraDisplaySystem::GetDriverInfo(DriverInfoRecord* record)
{
    if (currentDriverName_.empty()) {
        return 0;
    }
    CDriver* driver = GetDriverByName(currentDriverName_);
    return driver ? driver->GetDriverInfo(record) : 0;
}

CDisplay* CLumiraDisplaySystem::GetNextDisplay()
{
    std::lock_guard lock(mapMutex_);
    // The end test must precede std::next, which may not step past the end. On the last display
    // the cursor stays put and null is returned.
    if (displays_.empty() || cursor_ == displays_.end() || std::next(cursor_) == displays_.end()) {
        return nullptr;
    }
    ++cursor_;
    return cursor_->second.get();
}

CDisplay* CLumiraDisplaySystem::GetPreviousDisplay()
{
    std::lock_guard lock(mapMutex_);
    // A cursor at the end is allowed here: stepping back from it gives the last display.
    if (displays_.empty() || cursor_ == displays_.begin()) {
        return nullptr;
    }
    --cursor_;
    return cursor_->second.get();
}

CDisplay* CLumiraDisplaySystem::GetFirstDisplay()
{
    std::lock_guard lock(mapMutex_);
    cursor_ = displays_.begin();
    return displays_.empty() ? nullptr : cursor_->second.get();
}

CDisplay* CLumiraDisplaySystem::GetLastDisplay()
{
    std::lock_guard lock(mapMutex_);
    if (displays_.empty()) {
        cursor_ = displays_.end();
        return nullptr;
    }
    cursor_ = std::prev(displays_.end());
    return cursor_->second.get();
}

CDisplay* CLumiraDisplaySystem::GetCurrentDisplay()
{
    std::lock_guard lock(mapMutex_);
    return displays_.empty() || cursor_ == displays_.end() ? nullptr : cursor_->second.get();
}

bool CLumiraDisplaySystem::GetDisplayCount(int* count)
{
    std::lock_guard lock(mapMutex_);
    if (displays_.empty() || !count) {
        return false;
    }
    *count = static_cast<int>(displays_.size());
    return true;
}

bool CLumiraDisplaySystem::SelectDisplay(CDisplay* display)
{
    std::lock_guard lock(mapMutex_);
    // Searches by address; an unknown pointer leaves the cursor where it was.
    for (auto it = displays_.begin(); it != displays_.end(); ++it) {
        if (it->second.get() == display) {
            cursor_ = it;
            return true;
        }
    }
    return false;
}

CDisplay* CLumiraDisplaySystem::FindDisplay(DisplayKey key)
{
    std::lock_guard lock(mapMutex_);
    const auto it = displays_.find(key);
    if (it == displays_.end()) {
        return nullptr;
    }
    cursor_ = it;
    return it->second.get();
}

bool CLumiraDisplaySystem::RemoveDisplaysOfKind(int kind)
{
    std::lock_guard lock(mapMutex_);
    bool erased = false;
    for (auto it = displays_.begin(); it != displays_.end();) {
        if (static_cast<int>(it->second->GetApiType()) == kind) {
            // Erasing invalidates the iterator, so a cursor on this display is moved to the end
            // first.
            if (it == cursor_) {
                cursor_ = displays_.end();
            }
            it = displays_.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    // An empty map counts as success even when nothing was erased.
    return erased || displays_.empty();
}

// Inserting leaves the cursor alone: one at the end stays there until a call such as
// GetFirstDisplay moves it.
void CLumiraDisplaySystem::InsertDisplay(DisplayKey key, std::shared_ptr<CDisplay> display)
{
    std::lock_guard lock(mapMutex_);
    displays_.emplace(key, std::move(display));
}

std::size_t CLumiraDisplaySystem::DisplayMapSize()
{
    std::lock_guard lock(mapMutex_);
    return displays_.size();
}

DisplayMap CLumiraDisplaySystem::DisplayMapCopy()
{
    std::lock_guard lock(mapMutex_);
    return displays_;
}

void CLumiraDisplaySystem::ClearDisplays()
{
    std::lock_guard lock(mapMutex_);
    displays_.clear();
    // Clearing invalidates a cursor on an element, so it is reset under the same lock.
    cursor_ = displays_.end();
}

// Takes the non-recursive map mutex itself, so it must not be called with that mutex held.
void CLumiraDisplaySystem::SetCursorToFirst()
{
    std::lock_guard lock(mapMutex_);
    cursor_ = displays_.begin();
}

void CLumiraDisplaySystem::SetCursorToEnd()
{
    std::lock_guard lock(mapMutex_);
    cursor_ = displays_.end();
}
