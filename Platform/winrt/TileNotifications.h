// The package's live tile (Windows.UI.Notifications): updates now and at a
// local delivery time, kept in notifications.json (NotificationRecord.h).
//
// Failures throw HResultError: E_INVALIDARG for a notification without
// content and when AddToSchedule is given a delivery time that is not in the
// future. A record that cannot be read or written throws std::runtime_error.
#pragma once

#include "Platform/winrt/ToastNotifications.h"

namespace Platform::Notifications {

class TileNotification {
public:
    explicit TileNotification(XmlDocumentPtr content);
    const XmlDocumentPtr& Content() const { return content_; }

    std::string Tag;

private:
    XmlDocumentPtr content_;
};

class ScheduledTileNotification {
public:
    ScheduledTileNotification(XmlDocumentPtr content, LocalDateTime deliveryTime);
    const XmlDocumentPtr& Content() const { return content_; }
    const LocalDateTime& DeliveryTime() const { return deliveryTime_; }

    std::string Tag;
    std::string Id;

private:
    friend class TileUpdater;
    XmlDocumentPtr content_;
    LocalDateTime deliveryTime_;
    std::string key_;
};

class TileUpdater {
public:
    void Update(const TileNotification& tile) const;
    void Clear() const;
    void AddToSchedule(const ScheduledTileNotification& tile) const;
    std::vector<ScheduledTileNotification> GetScheduledTileNotifications() const;
    void RemoveFromSchedule(const ScheduledTileNotification& tile) const;
};

class TileUpdateManager {
public:
    static TileUpdater CreateTileUpdaterForApplication();
};

} // namespace Platform::Notifications
