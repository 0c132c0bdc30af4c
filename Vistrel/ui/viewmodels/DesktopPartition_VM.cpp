/*
 * Connects the page's partition keys and commands to the partition plug-in. GetData, SetData and
 * Call look the key up in a static table of member pointers and run the entry found, provided the
 * plug-in exists; that single check is what lets the members dereference it freely. Layout changes
 * from either SetData or Call pass through ApplyLayout, which drops numbers the plug-in does not
 * know. In the other direction OnDataEvent turns the plug-in's events into JSON pushed to the
 * page, limited for layout changes to the current screen.
 */
#include "Vistrel/ui/viewmodels/DesktopPartition_VM.h"

#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

DesktopPartition_VM::DesktopPartition_VM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter)
{
    // Both pointers are looked up once and kept for the life of this object; either may be null,
    // which the members below check for.
    displays_ = PluginAs<IDisplay>(product, PluginIds::Displays);
    partition_ = PluginAs<IDesktopPartition>(product, PluginIds::Partition);
    if (product != nullptr) {
        // The cast selects the data-event interface as the listener type to register.
        Listener().ListenTyped(product, PluginIds::Partition, static_cast<IDataEvent*>(this));
    }
}

DesktopPartition_VM::~DesktopPartition_VM() { Listener().UnlistenAll(); }

std::uint32_t DesktopPartition_VM::ControlScreen()
{
    // Display 0 is the partition plug-in's current display, which the product
    // line keeps apart from the control screen that the page chooses.
    return displays_ != nullptr ? displays_->GetScreenNumber(displays_->GetCurrentScreen()) : 0;
}

bool DesktopPartition_VM::IsKnownLayout(std::int32_t layoutType)
{
    // The caller must have checked the plug-in pointer. Template layouts and the default grid are
    // accepted before the built-in table is consulted, so they need no entry there.
    if (partition_->IsTemplateLayout(layoutType) || layoutType == LayoutTypes::DefaultGrid) {
        return true;
    }
    // The plug-in's own table: a type it cannot lay out would be stored and leave the screen without cells.
    auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(partition_);
    DPRects rects;
    // The rectangles are discarded; only the success of the lookup counts. If the plug-in is of
    // another class, its built-in layouts cannot be confirmed and are refused.
    return plugin != nullptr && plugin->GetBuiltInLayoutRects(layoutType, rects);
}

void DesktopPartition_VM::ApplyLayout(std::string_view text)
{
    const std::int32_t number = Platform::ReadLeadingWholeNumber(text).value;
    // An unknown number is dropped silently, and the page gets no error, since the callers return
    // false in either case.
    if (IsKnownLayout(number)) {
        partition_->SetLayoutType(ControlScreen(), number);
    }
}

std::string DesktopPartition_VM::EnabledJson()
{
    JsonHelper json("dp.en_dp");
    json.AddInt("value", partition_->IsEnabled() ? 1 : 0);
    return json.ToString();
}

bool DesktopPartition_VM::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"partition", &DesktopPartition_VM::PartitionJson},
        {"en_dp", &DesktopPartition_VM::EnabledJson},
    };
    // FindKey returns a pointer to the table's member pointer, hence the double dereference in the
    // call. For an unknown key, or without the plug-in, the output text keeps its previous
    // content.
    if (const Getter* get = FindKey(Getters, key); get != nullptr && partition_ != nullptr) {
        out = (this->**get)();
    }
    return false;
}

std::string DesktopPartition_VM::PartitionJson()
{
    JsonHelper json("dp.partition");
    json.AddInt("value", partition_->GetLayoutType(ControlScreen()));
    return json.ToString();
}

bool DesktopPartition_VM::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Action> Setters[] = {
        {"partition", &DesktopPartition_VM::ApplyLayout},
        {"en_dp", &DesktopPartition_VM::Enable},
    };
    if (const Action* set = FindKey(Setters, key); set != nullptr && partition_ != nullptr) {
        (this->**set)(value);
    }
    return false;
}

void DesktopPartition_VM::Enable(std::string_view value)
{
    // Zero disables partitioning and any other number, negative ones included, enables it.
    partition_->SetEnabled(Platform::ReadLeadingWholeNumber(value).value != 0);
}

bool DesktopPartition_VM::Call(std::string_view command, std::string_view argument, std::string&)
{
    static const KeyEntry<Action> Commands[] = {
        {"identify", &DesktopPartition_VM::Identify},
        {"customize", &DesktopPartition_VM::Customize},
        {"set_partition", &DesktopPartition_VM::ApplyLayout},
    };
    // Commands without a use for the argument still take it, so that they share one signature and
    // one table. The output text is never written here.
    if (const Action* run = FindKey(Commands, command); run != nullptr && partition_ != nullptr) {
        (this->**run)(argument);
    }
    return false;
}

void DesktopPartition_VM::Identify(std::string_view) { partition_->IdentifyGrids(); }

void DesktopPartition_VM::Customize(std::string_view) { partition_->ShowGrids(ControlScreen(), 0); }

void DesktopPartition_VM::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::Partition || args == nullptr || partition_ == nullptr) {
        return;
    }
    if (args->name == "partition_changed") {
        const auto* changed = dynamic_cast<const PartitionChangedEventArgs*>(args);
        // A display number of zero or less is rejected before the cast, where -1 would become
        // 4294967295. The event carries a screen number, so it is mapped back to a screen and
        // compared with the current one; changes on other screens must not alter the page's
        // selection.
        if (changed == nullptr || changed->display <= 0 || displays_ == nullptr ||
            displays_->GetScreenByNumber(static_cast<std::uint32_t>(changed->display)) !=
                displays_->GetCurrentScreen()) {
            return;
        }
        JsonHelper json("dp.partition");
        json.AddInt("value", changed->layoutType);
        json.AddInt("disp", changed->display);
        Push(json.ToString());
    } else if (args->name == "dp_on_off") {
        // The state is read from the plug-in again, so the page gets the same text as a request
        // for "en_dp".
        Push(EnabledJson());
    } else if (args->name == "dp_changed" || args->name == "dp_custom_saved") {
        // Both events push the same fixed fields and differ in the key alone: "dp_changed" becomes
        // "dp.evt_refresh", and "dp_custom_saved" becomes "dp.save_partition".
        JsonHelper json(args->name == "dp_changed" ? "dp.evt_refresh" : "dp.save_partition");
        json.AddInt("value", 1);
        json.AddInt("supported", 1);
        Push(json.ToString());
    }
}

} // namespace Lumira
