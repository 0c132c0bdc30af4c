/*
 * Stores the notification state as one JSON file shared by threads and processes. Reading and
 * modifying both take the process mutex first and the file lock second, then load the whole record
 * through ReadLocked. A modification runs the caller's function on that copy and writes everything
 * back before the locks are released. ToJson and FromJson must agree on member names, and
 * FormatLocal and ParseLocal on the time format.
 */
#include "Platform/winrt/NotificationRecord.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace Platform::Notifications {

namespace {

using Json = nlohmann::json;

// Ticks take exactly seven digits, because ParseLocal reads them back as a plain integer: 5 ticks
// become ".0000005" and return as 5, whereas ".5" would also be read as 5 ticks, not half a
// second.
std::string FormatLocal(const LocalDateTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second, t.Ticks);
    return text;
}

LocalDateTime ParseLocal(const std::string& text)
{
    LocalDateTime t;
    // All seven fields must be read and form a real date. This error is not a JsonDamage, so it
    // passes the handler in ReadLocked and reaches the caller with its own message.
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &t.Year, &t.Month, &t.Day, &t.Hour, &t.Minute, &t.Second,
                    &t.Ticks) != 7 ||
        !t.IsValid()) {
        throw std::runtime_error("notifications.json: a delivery time is damaged");
    }
    return t;
}

Json ToJson(const NotificationRecord& record)
{
    Json toasts = Json::array();
    for (const auto& t : record.Toasts) {
        toasts.push_back({{"xml", t.Xml}, {"tag", t.Tag}, {"group", t.Group}});
    }
    Json scheduled = Json::array();
    for (const auto& t : record.ScheduledToasts) {
        Json entry{{"key", t.Key},
                   {"xml", t.Xml},
                   {"tag", t.Tag},
                   {"group", t.Group},
                   {"id", t.Id},
                   {"deliveryTime", FormatLocal(t.DeliveryTime)},
                   {"maximumSnoozeCount", t.MaximumSnoozeCount}};
        // An unset interval is left out instead of being written as 0, so that FromJson can
        // restore it as unset.
        if (t.SnoozeIntervalSeconds) {
            entry["snoozeIntervalSeconds"] = *t.SnoozeIntervalSeconds;
        }
        scheduled.push_back(std::move(entry));
    }
    Json tiles = Json::array();
    for (const auto& t : record.TileUpdates) {
        tiles.push_back({{"xml", t.Xml}, {"tag", t.Tag}});
    }
    Json scheduledTiles = Json::array();
    for (const auto& t : record.ScheduledTiles) {
        scheduledTiles.push_back({{"key", t.Key},
                                  {"xml", t.Xml},
                                  {"tag", t.Tag},
                                  {"id", t.Id},
                                  {"deliveryTime", FormatLocal(t.DeliveryTime)}});
    }
    return {{"toasts", toasts},
            {"scheduledToasts", scheduled},
            {"tileUpdates", tiles},
            {"tileClears", record.TileClears},
            {"scheduledTiles", scheduledTiles}};
}

NotificationRecord FromJson(const Json& json)
{
    // Also catches text that did not parse, since a discarded value is no object.
    if (!json.is_object()) {
        throw JsonDamage("the record is no object");
    }
    NotificationRecord record;
    // Tag and group fall back to empty text; xml is read without a fallback.
    for (const auto& t : ReadJsonArray(json, "toasts")) {
        record.Toasts.push_back({ReadJsonMember<std::string>(t, "xml"), ReadJsonMember<std::string>(t, "tag", ""),
                                 ReadJsonMember<std::string>(t, "group", "")});
    }
    for (const auto& t : ReadJsonArray(json, "scheduledToasts")) {
        ScheduledToastEntry entry;
        entry.Key = ReadJsonMember<std::string>(t, "key");
        entry.Xml = ReadJsonMember<std::string>(t, "xml");
        entry.Tag = ReadJsonMember<std::string>(t, "tag", "");
        entry.Group = ReadJsonMember<std::string>(t, "group", "");
        entry.Id = ReadJsonMember<std::string>(t, "id", "");
        entry.DeliveryTime = ParseLocal(ReadJsonMember<std::string>(t, "deliveryTime"));
        // Presence is tested first to tell an absent interval from one of 0.
        if (JsonMember(t, "snoozeIntervalSeconds")) {
            entry.SnoozeIntervalSeconds = ReadJsonMember<std::uint32_t>(t, "snoozeIntervalSeconds");
        }
        entry.MaximumSnoozeCount = ReadJsonMember<std::uint32_t>(t, "maximumSnoozeCount", 0u);
        record.ScheduledToasts.push_back(std::move(entry));
    }
    for (const auto& t : ReadJsonArray(json, "tileUpdates")) {
        record.TileUpdates.push_back({ReadJsonMember<std::string>(t, "xml"), ReadJsonMember<std::string>(t, "tag", "")});
    }
    record.TileClears = ReadJsonMember<std::uint32_t>(json, "tileClears", 0u);
    for (const auto& t : ReadJsonArray(json, "scheduledTiles")) {
        record.ScheduledTiles.push_back({ReadJsonMember<std::string>(t, "key"), ReadJsonMember<std::string>(t, "xml"),
                                         ReadJsonMember<std::string>(t, "tag", ""),
                                         ReadJsonMember<std::string>(t, "id", ""),
                                         ParseLocal(ReadJsonMember<std::string>(t, "deliveryTime"))});
    }
    return record;
}

// The record's lock across processes; the mutex orders this process's threads,
// which share one open file description per lock.
class RecordLock {
public:
    // Blocks until the lock is granted: shared for readers, exclusive for a writer. The lock sits
    // on a separate ".lock" file, so it does not depend on how the record itself is replaced.
    explicit RecordLock(bool exclusive)
    {
        auto lockPath = NotificationRecordPath();
        lockPath += ".lock";
        if (!CreateDirectoryChain(lockPath.parent_path())) {
            throw std::runtime_error("notifications.json cannot be locked");
        }
        // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
        // lock on. O_NOFOLLOW makes the open fail when the lock path is a symbolic link.
        fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        int result = -1;
        // A signal can interrupt the wait; only that case is tried again.
        while (fd_ >= 0 && (result = flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
        }
        if (fd_ < 0 || result != 0) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here.
            if (fd_ >= 0) {
                close(fd_);
            }
            throw std::runtime_error("notifications.json cannot be locked");
        }
    }
    // Closing the descriptor also gives up the lock.
    ~RecordLock() { close(fd_); }
    // A copy would close the same descriptor twice.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    int fd_ = -1;
};

std::mutex& ProcessMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Call with the process mutex and a RecordLock held. A file that does not exist yet counts as an
// empty record, while one that cannot be read or parsed throws, so damage is not mistaken for
// emptiness.
NotificationRecord ReadLocked()
{
    const auto path = NotificationRecordPath();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    const auto text = ReadWholeFile(path);
    if (!text) {
        throw std::runtime_error("notifications.json cannot be read");
    }
    const Json document = ParseJsonOrDiscarded<Json>(*text);
    try {
        return FromJson(document);
    } catch (const JsonDamage&) {
        throw std::runtime_error("notifications.json is damaged");
    }
}

} // namespace

std::filesystem::path NotificationRecordPath() { return StateRoot() / "notifications.json"; }

NotificationRecord ReadNotificationRecord()
{
    // Locals are destroyed in reverse order, so the file lock is released before the mutex.
    std::lock_guard guard(ProcessMutex());
    RecordLock lock(false);
    return ReadLocked();
}

namespace Detail {

// The exclusive lock spans reading, changing and writing, so no update made through here by
// another process is lost in between. `change` must not call this function or
// ReadNotificationRecord, because the mutex is not recursive. If it throws, nothing is written and
// both locks are released.
void ModifyNotificationRecord(const std::function<void(NotificationRecord&)>& change)
{
    std::lock_guard guard(ProcessMutex());
    RecordLock lock(true);
    auto record = ReadLocked();
    change(record);
    // The text is complete before the write begins, so a failure to serialise, such as on invalid
    // UTF-8, leaves the old file in place.
    if (!WriteFileAtomic(NotificationRecordPath(), ToJson(record).dump(2))) {
        throw std::runtime_error("notifications.json cannot be written");
    }
}

} // namespace Detail

} // namespace Platform::Notifications
