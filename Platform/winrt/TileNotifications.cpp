/*
 * Turns tile updates, clears and schedule changes into edits of the notification record, each a
 * small function handed to ModifyNotificationRecord. A tile's document becomes text before the
 * edit, so later changes to it do not reach the record. Each scheduled entry gets a fresh GUID
 * key, which GetScheduledTileNotifications copies into the objects it returns and
 * RemoveFromSchedule matches on. To cancel an entry, a caller therefore passes an object read back
 * from the schedule, not the one given to AddToSchedule.
 */
#include "Platform/winrt/TileNotifications.h"

#include "Platform/core/Guid.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/NotificationRecord.h"

namespace Platform::Notifications {

namespace {

const XmlDocumentPtr& Checked(const XmlDocumentPtr& content)
{
    if (!content || !content->document_element()) {
        throw HResultError(E_INVALIDARG, "The parameter is incorrect. The notification has no content.");
    }
    return content;
}

} // namespace

TileNotification::TileNotification(XmlDocumentPtr content) : content_(Checked(content)) {}

ScheduledTileNotification::ScheduledTileNotification(XmlDocumentPtr content, LocalDateTime deliveryTime)
    : content_(Checked(content)), deliveryTime_(deliveryTime)
{
}

void TileUpdater::Update(const TileNotification& tile) const
{
    TileUpdate update{XmlText(*tile.Content()), tile.Tag};
    Detail::ModifyNotificationRecord([&update](NotificationRecord& record) { record.TileUpdates.push_back(update); });
}

void TileUpdater::Clear() const
{
    Detail::ModifyNotificationRecord([](NotificationRecord& record) { ++record.TileClears; });
}

void TileUpdater::AddToSchedule(const ScheduledTileNotification& tile) const
{
    // A delivery time equal to now is refused as well.
    if (!(tile.DeliveryTime() > LocalDateTime::Now())) {
        throw HResultError(E_INVALIDARG, "The parameter is incorrect. The delivery time is not in the future.");
    }
    ScheduledTileEntry entry{FormatGuid(NewGuid()), XmlText(*tile.Content()), tile.Tag, tile.Id, tile.DeliveryTime()};
    Detail::ModifyNotificationRecord([&entry](NotificationRecord& record) { record.ScheduledTiles.push_back(entry); });
}

std::vector<ScheduledTileNotification> TileUpdater::GetScheduledTileNotifications() const
{
    std::vector<ScheduledTileNotification> scheduled;
    for (const auto& entry : ReadNotificationRecord().ScheduledTiles) {
        auto content = std::make_shared<pugi::xml_document>();
        // Skips an entry that does not parse or has no root element; without a root the
        // constructor below would throw and end the whole listing.
        if (!content->load_string(entry.Xml.c_str()) || !content->document_element()) {
            continue;
        }
        ScheduledTileNotification tile(content, entry.DeliveryTime);
        tile.Tag = entry.Tag;
        tile.Id = entry.Id;
        tile.key_ = entry.Key;
        scheduled.push_back(std::move(tile));
    }
    return scheduled;
}

void TileUpdater::RemoveFromSchedule(const ScheduledTileNotification& tile) const
{
    // No key means the object did not come from the schedule, so the record is not opened.
    if (tile.key_.empty()) {
        return;
    }
    Detail::ModifyNotificationRecord([&tile](NotificationRecord& record) {
        std::erase_if(record.ScheduledTiles, [&tile](const ScheduledTileEntry& entry) { return entry.Key == tile.key_; });
    });
}

TileUpdater TileUpdateManager::CreateTileUpdaterForApplication() { return {}; }

} // namespace Platform::Notifications
