// The package's toasts (Windows.UI.Notifications): the toast templates as XML
// documents (pugixml) to fill in, toasts shown at once and toasts scheduled
// for a local delivery time. What is shown and scheduled is kept in
// notifications.json (NotificationRecord.h), which also holds the schedule.
//
// Failures throw HResultError: E_INVALIDARG for a snooze interval outside 60 s
// to 60 min or a snooze count outside 1 to 5, for a toast without content, and
// when AddToSchedule is given a delivery time that is not in the future. A
// record that cannot be read or written throws std::runtime_error.
#pragma once

#include "Platform/winrt/LocalDateTime.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Notifications {

using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;

enum class ToastTemplateType {
    ToastImageAndText01,
    ToastImageAndText02,
    ToastImageAndText03,
    ToastImageAndText04,
    ToastText01,
    ToastText02,
    ToastText03,
    ToastText04,
};

// The document is kept, not copied: changes made to it before Show count.
class ToastNotification {
public:
    explicit ToastNotification(XmlDocumentPtr content);
    const XmlDocumentPtr& Content() const { return content_; }

    std::string Tag;
    std::string Group;

private:
    XmlDocumentPtr content_;
};

class ScheduledToastNotification {
public:
    ScheduledToastNotification(XmlDocumentPtr content, LocalDateTime deliveryTime);
    ScheduledToastNotification(XmlDocumentPtr content, LocalDateTime deliveryTime,
                               std::chrono::seconds snoozeInterval, std::uint32_t maximumSnoozeCount);

    const XmlDocumentPtr& Content() const { return content_; }
    const LocalDateTime& DeliveryTime() const { return deliveryTime_; }
    std::optional<std::chrono::seconds> SnoozeInterval() const { return snoozeInterval_; }
    std::uint32_t MaximumSnoozeCount() const { return maximumSnoozeCount_; }

    std::string Tag;
    std::string Group;
    std::string Id;

private:
    friend class ToastNotifier;
    XmlDocumentPtr content_;
    LocalDateTime deliveryTime_;
    std::optional<std::chrono::seconds> snoozeInterval_;
    std::uint32_t maximumSnoozeCount_ = 0;
    std::string key_; // set once in the schedule
};

class ToastNotifier {
public:
    void Show(const ToastNotification& toast) const;
    // E_INVALIDARG when the delivery time is not after local time now.
    void AddToSchedule(const ScheduledToastNotification& toast) const;
    // The schedule, in the order added.
    std::vector<ScheduledToastNotification> GetScheduledToastNotifications() const;
    // Removes the entry that GetScheduledToastNotifications gave; nothing
    // happens for one no longer (or never) in the schedule.
    void RemoveFromSchedule(const ScheduledToastNotification& toast) const;
};

class ToastNotificationManager {
public:
    // A fresh document of the template, e.g. ToastText02:
    //   <toast><visual><binding template="ToastText02"><text id="1"/><text id="2"/></binding></visual></toast>
    static XmlDocumentPtr GetTemplateContent(ToastTemplateType type);
    static ToastNotifier CreateToastNotifier();
};

// The document as the record keeps it: no declaration, no indentation.
std::string XmlText(const pugi::xml_document& document);

} // namespace Platform::Notifications
