/*
 * Stores automation properties on elements, works out what a peer reports for its element, and
 * records raised events. The property helpers read and write plain text under the attached
 * property names, and the peer builds its name and id from them and from the element's own
 * content. Raising an event takes a snapshot of those answers and appends it to one process-wide
 * list, guarded by a mutex. A process reset empties that list.
 */
#include "Platform/xaml/Automation.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/xaml/Element.h"

#include <mutex>

namespace Platform::Xaml {
namespace {

struct Recorded {
    std::mutex mutex;
    std::vector<RaisedAutomationEvent> events;
};

Recorded& Record()
{
    static Recorded recorded;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(recorded.mutex);
                                        recorded.events.clear();
                                    }),
                                    true);
    (void)registered;
    return recorded;
}

} // namespace

namespace AutomationProperties {

std::string GetAutomationId(const Element& element) { return element.StringOr(AutomationIdProperty, ""); }
void SetAutomationId(Element& element, std::string_view id) { element.SetProperty(AutomationIdProperty, std::string(id)); }
std::string GetName(const Element& element) { return element.StringOr(NameProperty, ""); }
void SetName(Element& element, std::string_view name) { element.SetProperty(NameProperty, std::string(name)); }

// The setting is stored as text, matched exactly; an unset property or an unknown text reads as
// Off.
AutomationLiveSetting GetLiveSetting(const Element& element)
{
    const auto text = element.StringOr(LiveSettingProperty, "Off");
    return text == "Polite" ? AutomationLiveSetting::Polite
           : text == "Assertive" ? AutomationLiveSetting::Assertive
                                 : AutomationLiveSetting::Off;
}

void SetLiveSetting(Element& element, AutomationLiveSetting setting)
{
    element.SetProperty(LiveSettingProperty, std::string(setting == AutomationLiveSetting::Polite      ? "Polite"
                                                         : setting == AutomationLiveSetting::Assertive ? "Assertive"
                                                                                                       : "Off"));
}

} // namespace AutomationProperties

AutomationPeer::AutomationPeer(const std::shared_ptr<Element>& owner, AutomationControlType type)
    : owner_(owner), type_(type)
{
}

// Takes the first source that is not empty, from the explicit name down to the paragraph runs. An
// explicit name set to empty text counts as unset, since both read as empty.
std::string AutomationPeer::GetName() const
{
    auto element = Owner();
    if (!element)
        return {};
    if (auto name = AutomationProperties::GetName(*element); !name.empty())
        return name;
    if (auto content = element->Content(); !content.empty())
        return content;
    if (auto text = element->Text(); !text.empty())
        return text;
    std::string runs;
    // These runs are joined without a separator, unlike the paragraph runs below.
    for (const auto& run : element->Inlines())
        runs += run;
    if (!runs.empty())
        return runs;
    // Rich text: the runs of its paragraphs, in reading order, as a screen reader reads them.
    std::vector<std::shared_ptr<Element>> pending(element->Children().rbegin(), element->Children().rend());
    // Depth-first walk with a stack: children are pushed in reverse, so the first child is popped
    // first and reading order holds.
    while (!pending.empty()) {
        auto next = std::move(pending.back());
        pending.pop_back();
        if (next->Type() == "Run" && next->IsShown()) {
            // A space goes only between two texts that are not empty: "Hello", "" and "World" give
            // "Hello World".
            if (!runs.empty() && !next->Text().empty())
                runs += ' ';
            runs += next->Text();
        }
        pending.insert(pending.end(), next->Children().rbegin(), next->Children().rend());
    }
    return runs;
}

std::string AutomationPeer::GetAutomationId() const
{
    auto element = Owner();
    return element ? AutomationProperties::GetAutomationId(*element) : std::string();
}

AutomationPeer* AutomationPeer::GetPatternCore(PatternInterface) { return nullptr; }

void AutomationPeer::RaiseAutomationEvent(AutomationEvents event)
{
    auto element = Owner();
    // The snapshot is built before the lock is taken, so the virtual GetName never runs while the
    // list is locked. An event from a peer whose element is gone is still recorded, with an empty
    // element name and id.
    RaisedAutomationEvent raised{event, element ? element->Name() : std::string(), GetAutomationId(), GetName(), type_};
    auto& recorded = Record();
    std::lock_guard lock(recorded.mutex);
    recorded.events.push_back(std::move(raised));
}

std::vector<RaisedAutomationEvent> RaisedAutomationEvents()
{
    auto& recorded = Record();
    std::lock_guard lock(recorded.mutex);
    // Returns a copy made under the lock, so later events do not change what the caller holds.
    return recorded.events;
}

} // namespace Platform::Xaml
