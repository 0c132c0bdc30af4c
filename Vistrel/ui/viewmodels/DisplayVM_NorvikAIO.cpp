/*
 * Serves the all-in-one's own keys and commands from member-pointer tables and passes the
 * remaining ones to Display_VM. Names are produced and resolved with the same helper classes,
 * DisplayUtil_Zentu for displays and ScreenUtil_NorvikAIO for screens, so a name sent to the page
 * can be matched when it comes back. A display chosen by name is also stored in the all-in-one
 * plug-in, from where "set_selected" restores it. Panel detection depends on DDC, so configuration
 * events can be held back until that plug-in is ready, when OnPluginState pushes the names
 * instead.
 */
#include "Vistrel/ui/viewmodels/DisplayVM_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"
#include "Vistrel/ui/viewmodels/DisplayUtil.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

namespace {

constexpr std::int32_t DdcReadyState = 1;

} // namespace

DisplayVM_NorvikAIO::DisplayVM_NorvikAIO(HtmlPresenter* presenter, IProduct* product) : Display_VM(presenter, product)
{
    aio_ = PluginAs<IDisplay_NorvikAIO>(product, PluginIds::Displays);
    if (product != nullptr) {
        // Registers the plug-in state interface for DDC, separate from the data events this class
        // also receives.
        Listener().ListenTyped(product, PluginIds::Ddc, static_cast<IPluginEvent*>(this));
    }
}

DisplayVM_NorvikAIO::~DisplayVM_NorvikAIO() { Listener().UnlistenAll(); }

bool DisplayVM_NorvikAIO::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"hdr", &DisplayVM_NorvikAIO::HdrJson},
        {"dispnames", &DisplayVM_NorvikAIO::PanelDisplayNames},
        {"screen_names", &DisplayVM_NorvikAIO::PanelScreenNames},
    };
    const Getter* get = FindKey(Getters, key);
    return get != nullptr ? (this->**get)(out) : Display_VM::GetData(key, out);
}

bool DisplayVM_NorvikAIO::HdrJson(std::string& out)
{
    // One flag fills both fields: with HDR off, or without the all-in-one plug-in, the page gets 0
    // for "supported" as well as for "value".
    const std::int32_t on = aio_ != nullptr && aio_->IsHdrOn() ? 1 : 0;
    JsonHelper json("display.hdr");
    json.AddInt("supported", on);
    json.AddInt("value", on);
    out = json.ToString();
    return true;
}

bool DisplayVM_NorvikAIO::PanelDisplayNames(std::string& out)
{
    if (displays_ == nullptr) {
        return false;
    }
    // The probe is built from the product for this one request, so the naming follows the DDC
    // state of the moment.
    DisplayUtil_Zentu util(displays_, DisplayProbe::FromProduct(product_));
    out = DisplayNamesJson(util);
    return true;
}

bool DisplayVM_NorvikAIO::PanelScreenNames(std::string& out)
{
    if (displays_ == nullptr) {
        return false;
    }
    ScreenUtil_NorvikAIO util(displays_, DisplayProbe::FromProduct(product_).ddc);
    out = ScreenNamesJson(util);
    return true;
}

bool DisplayVM_NorvikAIO::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Setter> Setters[] = {
        {"dispnames", &DisplayVM_NorvikAIO::SelectNamedDisplay},
        {"screen_names", &DisplayVM_NorvikAIO::SelectNamedScreen},
    };
    const Setter* set = FindKey(Setters, key);
    // For the two keys handled here a missing displays plug-in means false; the base class is
    // asked only about keys that are not in the table.
    return set != nullptr ? displays_ != nullptr && (this->**set)(value) : Display_VM::SetData(key, value);
}

bool DisplayVM_NorvikAIO::SelectNamedDisplay(std::string_view name)
{
    DisplayUtil_Zentu util(displays_, DisplayProbe::FromProduct(product_));
    // The helper must be the one PanelDisplayNames uses, otherwise the panel's name, which has no
    // serial number, would not match.
    const std::uint32_t id = util.FindDisplayByName(name);
    // A name no display has would also clear the selected display.
    if (id == 0) {
        return false;
    }
    displays_->SetCurrentDisplay(id);
    if (aio_ != nullptr) {
        // The choice is remembered apart from the current display, so that SetSelected can return
        // to it after the current display has moved.
        aio_->SetProductDisplay(static_cast<std::int32_t>(id));
    }
    return true;
}

bool DisplayVM_NorvikAIO::SelectNamedScreen(std::string_view name)
{
    ScreenUtil_NorvikAIO util(displays_, DisplayProbe::FromProduct(product_).ddc);
    displays_->SetCurrentScreen(util.FindScreenByName(name));
    return true;
}

bool DisplayVM_NorvikAIO::Call(std::string_view command, std::string_view argument, std::string& out)
{
    static const KeyEntry<Command> Commands[] = {
        {"set_internal", &DisplayVM_NorvikAIO::SetInternal},
        {"is_internal", &DisplayVM_NorvikAIO::IsInternal},
        {"is_internal_attached", &DisplayVM_NorvikAIO::IsInternalAttached},
        {"set_selected", &DisplayVM_NorvikAIO::SetSelected},
    };
    const Command* run = FindKey(Commands, command);
    // Unlike SetData, a known command without the displays plug-in goes to the base class. Past
    // this point the handlers may use the plug-in without checking.
    if (run == nullptr || displays_ == nullptr) {
        return Display_VM::Call(command, argument, out);
    }
    out.clear();
    return (this->**run)(argument, out);
}

bool DisplayVM_NorvikAIO::SetInternal(std::string_view argument, std::string&)
{
    const std::uint32_t product = TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(product_));
    // A non-zero argument selects the product's panel. Zero moves away from it, but only if it is
    // the current display; an external monitor already chosen stays.
    if (Platform::ReadLeadingWholeNumber(argument).value != 0) {
        displays_->SetCurrentDisplay(product);
    } else if (product != 0 && displays_->GetCurrentDisplay() == product) {
        std::vector<DisplayInfo> active;
        static_cast<void>(displays_->GetActiveDisplays(active));
        for (const auto& record : active) {
            // The first active display other than the panel is taken: with panel 2 current and
            // displays 1 and 2 active, 1 becomes current. If the panel is the only active display,
            // the selection does not change.
            if (record.displayId != product) {
                displays_->SetCurrentDisplay(record.displayId);
                break;
            }
        }
    }
    return true;
}

bool DisplayVM_NorvikAIO::IsInternal(std::string_view, std::string& out)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(product_);
    bool internal = false;
    // On a supported platform the answer is "1" whichever display is current. Elsewhere the
    // current display is tested, and until DDC is ready the answer is "0".
    if (TestSystemInfo::IsSupportedPlatform()) {
        internal = true;
    } else if (probe.DdcReady()) {
        internal = TestSystemInfo::IsAllInOneDisplayAt(probe, displays_->GetCurrentDisplay());
    }
    out = internal ? "1" : "0";
    return true;
}

bool DisplayVM_NorvikAIO::IsInternalAttached(std::string_view, std::string& out)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(product_);
    std::vector<std::uint32_t> products;
    // Readiness is tested first, so the product displays are not queried before DDC can answer. A
    // successful query with an empty list still counts as not attached.
    out = probe.DdcReady() && TestSystemInfo::GetProductDisplays(probe, products) && !products.empty() ? "1" : "0";
    return true;
}

bool DisplayVM_NorvikAIO::SetSelected(std::string_view, std::string&)
{
    const std::int32_t selected = aio_ != nullptr ? aio_->GetProductDisplay() : 0;
    // Zero means no display is stored, and the current one is kept. The command reports success
    // either way.
    if (selected != 0) {
        displays_->SetCurrentDisplay(static_cast<std::uint32_t>(selected));
    }
    return true;
}

void DisplayVM_NorvikAIO::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId == PluginIds::Displays && args != nullptr && args->name == "ConfigChanged") {
        const DisplayProbe probe = DisplayProbe::FromProduct(product_);
        // The event is dropped only when the monitor type is not a calibrated panel and a DDC
        // plug-in exists but is not ready. Without that plug-in no ready state would ever follow,
        // so the event must pass at once or the page would miss the change.
        if (!IsCalibratedPanel(TestSystemInfo::GetActiveMonitorType(probe)) && probe.ddcPlugin != nullptr &&
            !probe.DdcReady()) {
            return;
        }
    }
    Display_VM::OnDataEvent(sourceId, args);
}

void DisplayVM_NorvikAIO::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    if (pluginId != PluginIds::Ddc || state != DdcReadyState || displays_ == nullptr) {
        return;
    }
    // DDC can now identify the panel, so the names are built afresh and pushed, which also makes
    // up for a configuration event dropped in OnDataEvent.
    DisplayUtil_Zentu util(displays_, DisplayProbe::FromProduct(product_));
    PushConfigChanged(util);
}

} // namespace Lumira
