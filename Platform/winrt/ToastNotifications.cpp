/*
 * Builds toast template documents and writes shown and scheduled toasts to the notification
 * record. The usual path is GetTemplateContent, a notification object around the filled document,
 * then a ToastNotifier call that turns the document into text and appends it to the record. The
 * document is shared until that call, so edits count up to it and not after. Schedule entries are
 * found again by a GUID key, which only objects read back from the schedule carry.
 */
#include "Platform/winrt/ToastNotifications.h"

#include "Platform/core/Guid.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/NotificationRecord.h"

#include <sstream>

namespace Platform::Notifications {

namespace {

[[noreturn]] void InvalidArgument(const std::string& why)
{
    throw HResultError(E_INVALIDARG, "The parameter is incorrect. " + why);
}

// Runs in the constructors' initialiser lists, so content without a root element stops
// construction. It hands back the constructor's own by-value parameter, which content_ then
// copies, sharing the document rather than cloning it.
const XmlDocumentPtr& Checked(const XmlDocumentPtr& content)
{
    if (!content || !content->document_element()) {
        InvalidArgument("The notification has no content.");
    }
    return content;
}

// Does not return null. Text that fails to parse can leave a document without a root element,
// which the caller has to test for.
XmlDocumentPtr Parse(const std::string& xml)
{
    auto document = std::make_shared<pugi::xml_document>();
    document->load_string(xml.c_str());
    return document;
}

struct TemplateShape {
    const char* name;
    int images;
    int texts;
};

// Some types have equal counts, such as ToastText02 and ToastText03 with two texts each; only the
// template name tells those apart.
TemplateShape ShapeOf(ToastTemplateType type)
{
    switch (type) {
    case ToastTemplateType::ToastImageAndText01: return {"ToastImageAndText01", 1, 1};
    case ToastTemplateType::ToastImageAndText02: return {"ToastImageAndText02", 1, 2};
    case ToastTemplateType::ToastImageAndText03: return {"ToastImageAndText03", 1, 2};
    case ToastTemplateType::ToastImageAndText04: return {"ToastImageAndText04", 1, 3};
    case ToastTemplateType::ToastText01: return {"ToastText01", 0, 1};
    case ToastTemplateType::ToastText02: return {"ToastText02", 0, 2};
    case ToastTemplateType::ToastText03: return {"ToastText03", 0, 2};
    case ToastTemplateType::ToastText04: return {"ToastText04", 0, 3};
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return {"ToastText01", 0, 1};
}

} // namespace

// The tile code stores its documents through this too, so a change of format alters the recorded
// text of both tiles and toasts.
std::string XmlText(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

ToastNotification::ToastNotification(XmlDocumentPtr content) : content_(Checked(content)) {}

ScheduledToastNotification::ScheduledToastNotification(XmlDocumentPtr content, LocalDateTime deliveryTime)
    : content_(Checked(content)), deliveryTime_(deliveryTime)
{
}

ScheduledToastNotification::ScheduledToastNotification(XmlDocumentPtr content, LocalDateTime deliveryTime,
                                                       std::chrono::seconds snoozeInterval,
                                                       std::uint32_t maximumSnoozeCount)
    : content_(Checked(content)), deliveryTime_(deliveryTime), snoozeInterval_(snoozeInterval),
      maximumSnoozeCount_(maximumSnoozeCount)
{
    // Both ends are allowed: 60 s and 3600 s pass, 59 s and 3601 s throw. The constructor without
    // snooze arguments has no such checks and leaves no interval and a count of 0.
    if (snoozeInterval < std::chrono::seconds(60) || snoozeInterval > std::chrono::minutes(60)) {
        InvalidArgument("The snooze interval lies outside 60 seconds to 60 minutes.");
    }
    if (maximumSnoozeCount < 1 || maximumSnoozeCount > 5) {
        InvalidArgument("The snooze count lies outside 1 to 5.");
    }
}

void ToastNotifier::Show(const ToastNotification& toast) const
{
    ShownToast shown{XmlText(*toast.Content()), toast.Tag, toast.Group};
    Detail::ModifyNotificationRecord([&shown](NotificationRecord& record) { record.Toasts.push_back(shown); });
}

void ToastNotifier::AddToSchedule(const ScheduledToastNotification& toast) const
{
    // Judged here and not at construction, so an object built with a future time can be too late
    // by the time it is scheduled.
    if (!(toast.DeliveryTime() > LocalDateTime::Now())) {
        InvalidArgument("The delivery time is not in the future.");
    }
    ScheduledToastEntry entry;
    // The key goes into the entry only. The caller's object is const and stays without one, so it
    // cannot be used to remove the entry.
    entry.Key = FormatGuid(NewGuid());
    entry.Xml = XmlText(*toast.Content());
    entry.Tag = toast.Tag;
    entry.Group = toast.Group;
    entry.Id = toast.Id;
    entry.DeliveryTime = toast.DeliveryTime();
    if (toast.SnoozeInterval()) {
        // An interval that passed the constructor is 60 to 3600, so the cast keeps its value.
        entry.SnoozeIntervalSeconds = static_cast<std::uint32_t>(toast.SnoozeInterval()->count());
    }
    entry.MaximumSnoozeCount = toast.MaximumSnoozeCount();
    Detail::ModifyNotificationRecord(
        [&entry](NotificationRecord& record) { record.ScheduledToasts.push_back(entry); });
}

std::vector<ScheduledToastNotification> ToastNotifier::GetScheduledToastNotifications() const
{
    std::vector<ScheduledToastNotification> scheduled;
    for (const auto& entry : ReadNotificationRecord().ScheduledToasts) {
        auto content = Parse(entry.Xml);
        if (!content->document_element()) {
            continue;
        }
        // The constructor without snooze arguments is used on purpose of the stored values: they
        // are set directly afterwards, so the range checks do not run and cannot throw in the
        // middle of the listing.
        ScheduledToastNotification toast(content, entry.DeliveryTime);
        if (entry.SnoozeIntervalSeconds) {
            toast.snoozeInterval_ = std::chrono::seconds(*entry.SnoozeIntervalSeconds);
        }
        toast.maximumSnoozeCount_ = entry.MaximumSnoozeCount;
        toast.Tag = entry.Tag;
        toast.Group = entry.Group;
        toast.Id = entry.Id;
        toast.key_ = entry.Key;
        scheduled.push_back(std::move(toast));
    }
    return scheduled;
}

void ToastNotifier::RemoveFromSchedule(const ScheduledToastNotification& toast) const
{
    if (toast.key_.empty()) {
        return;
    }
    Detail::ModifyNotificationRecord([&toast](NotificationRecord& record) {
        // Comparing keys keeps two entries with the same document, tag and time distinct. A key
        // that is no longer present erases nothing.
        std::erase_if(record.ScheduledToasts,
                      [&toast](const ScheduledToastEntry& entry) { return entry.Key == toast.key_; });
    });
}

XmlDocumentPtr ToastNotificationManager::GetTemplateContent(ToastTemplateType type)
{
    const auto shape = ShapeOf(type);
    auto document = std::make_shared<pugi::xml_document>();
    auto binding = document->append_child("toast").append_child("visual").append_child("binding");
    binding.append_attribute("template") = shape.name;
    // Images and texts are numbered separately, each from 1: ToastImageAndText02 gets image 1,
    // then texts 1 and 2.
    for (int i = 1; i <= shape.images; ++i) {
        auto image = binding.append_child("image");
        image.append_attribute("id") = i;
        image.append_attribute("src") = "";
    }
    for (int i = 1; i <= shape.texts; ++i) {
        binding.append_child("text").append_attribute("id") = i;
    }
    return document;
}

ToastNotifier ToastNotificationManager::CreateToastNotifier() { return {}; }

} // namespace Platform::Notifications
