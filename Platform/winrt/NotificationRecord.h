// What the package's toasts and tile have been given, as kept in
// <root>/notifications.json: shown toasts, the toast schedule, tile updates
// and the tile schedule. The file is the notification platform's state (the
// schedules outlive the process, and the application and its background
// tasks share them) and the record tests read.
#pragma once

#include "Platform/winrt/LocalDateTime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Notifications {

struct ShownToast {
    std::string Xml;
    std::string Tag;
    std::string Group;
};

struct ScheduledToastEntry {
    std::string Key; // the platform's own identity of the entry
    std::string Xml;
    std::string Tag;
    std::string Group;
    std::string Id;
    LocalDateTime DeliveryTime;
    std::optional<std::uint32_t> SnoozeIntervalSeconds;
    std::uint32_t MaximumSnoozeCount = 0;
};

struct TileUpdate {
    std::string Xml;
    std::string Tag;
};

struct ScheduledTileEntry {
    std::string Key;
    std::string Xml;
    std::string Tag;
    std::string Id;
    LocalDateTime DeliveryTime;
};

struct NotificationRecord {
    std::vector<ShownToast> Toasts;           // in the order shown
    std::vector<ScheduledToastEntry> ScheduledToasts;
    std::vector<TileUpdate> TileUpdates;      // in order; a Clear() adds none
    std::uint32_t TileClears = 0;
    std::vector<ScheduledTileEntry> ScheduledTiles;
};

// <StateRoot()>/notifications.json
std::filesystem::path NotificationRecordPath();

// The record as it stands; empty when nothing was notified. Throws
// std::runtime_error when the file is damaged or cannot be read.
NotificationRecord ReadNotificationRecord();

namespace Detail {
// Changes the record under the file's lock, across processes, and writes it
// back atomically. Throws std::runtime_error when it cannot.
void ModifyNotificationRecord(const std::function<void(NotificationRecord&)>& change);
} // namespace Detail

} // namespace Platform::Notifications
