// What screen readers and other automation clients see of an element: the
// attached AutomationProperties (id, name, live setting) and the element's
// automation peer with its name, role (control type), patterns and value.
// Raised automation events are recorded for tests, oldest first.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Xaml {

class Element;

enum class AutomationControlType {
    Custom,
    Button,
    CheckBox,
    ComboBox,
    Edit,
    Hyperlink,
    Image,
    List,
    ListItem,
    ProgressBar,
    RadioButton,
    Slider,
    Text,
    Window,
};
enum class PatternInterface { Invoke, Selection, Value, RangeValue, Toggle, SelectionItem, ExpandCollapse };
enum class AutomationEvents { LiveRegionChanged };
enum class AutomationLiveSetting { Off, Polite, Assertive };

namespace AutomationProperties {
inline constexpr std::string_view AutomationIdProperty = "AutomationProperties.AutomationId";
inline constexpr std::string_view NameProperty = "AutomationProperties.Name";
inline constexpr std::string_view LiveSettingProperty = "AutomationProperties.LiveSetting";

std::string GetAutomationId(const Element& element);
void SetAutomationId(Element& element, std::string_view id);
std::string GetName(const Element& element);
void SetName(Element& element, std::string_view name);
AutomationLiveSetting GetLiveSetting(const Element& element);
void SetLiveSetting(Element& element, AutomationLiveSetting setting);
} // namespace AutomationProperties

// Holds its element weakly: a peer outliving its element answers empty.
class AutomationPeer {
public:
    AutomationPeer(const std::shared_ptr<Element>& owner, AutomationControlType type);
    virtual ~AutomationPeer() = default;
    AutomationPeer(const AutomationPeer&) = delete;
    AutomationPeer& operator=(const AutomationPeer&) = delete;

    std::shared_ptr<Element> Owner() const { return owner_.lock(); }
    // AutomationProperties.Name, else the element's content text, its text, or its runs (a rich text's shown runs).
    virtual std::string GetName() const;
    std::string GetAutomationId() const;
    AutomationControlType GetAutomationControlType() const { return type_; }

    // The object that offers the pattern; none when the peer offers none.
    AutomationPeer* GetPattern(PatternInterface pattern) { return GetPatternCore(pattern); }

    // Value pattern: the value as text, and setting it by text.
    virtual std::string Value() const { return {}; }
    virtual void SetValue(std::string_view) {}
    virtual bool IsReadOnly() const { return true; }

    // Range value pattern.
    virtual double RangeValue() const { return 0; }
    virtual void SetRangeValue(double) {}
    virtual double Minimum() const { return 0; }
    virtual double Maximum() const { return 0; }
    virtual double SmallChange() const { return 0; }
    virtual double LargeChange() const { return 0; }

    // Recorded with the element's name, id and the peer's name at that moment.
    void RaiseAutomationEvent(AutomationEvents event);

protected:
    virtual AutomationPeer* GetPatternCore(PatternInterface pattern);

private:
    std::weak_ptr<Element> owner_;
    AutomationControlType type_;
};

struct RaisedAutomationEvent {
    AutomationEvents Event = AutomationEvents::LiveRegionChanged;
    std::string ElementName;
    std::string AutomationId;
    std::string Name;
    AutomationControlType ControlType = AutomationControlType::Custom;
};

std::vector<RaisedAutomationEvent> RaisedAutomationEvents();

} // namespace Platform::Xaml
