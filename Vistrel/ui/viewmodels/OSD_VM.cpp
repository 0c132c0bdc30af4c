#include "Vistrel/ui/viewmodels/OSD_VM.h"

#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"

#include "Platform/core/Clock.h"

namespace Lumira {

namespace {

// What OSD_VM listens with; it only has to be there for the registrations.
struct OsdListener : IDataEvent, IPluginEvent {
    void OnDataEvent(std::uint32_t, const DataEventArgs*) override {}
    void OnPluginState(std::uint32_t, std::int32_t) override {}
};

OsdListener& Sink()
{
    static OsdListener sink;
    return sink;
}

} // namespace

OSD_VM::OSD_VM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter)
{
    SetName("osd");
    if (product != nullptr) {
        osd_ = PluginAs<IOsd>(product, PluginIds::Osd);
        display_ = PluginAs<IDisplay>(product, PluginIds::Displays);
        ddc_ = PluginAs<IDdc>(product, PluginIds::Ddc);
        for (PluginID id : {PluginIds::Osd, PluginIds::Ddc, PluginIds::Displays}) {
            Listener().ListenTyped(product, id, static_cast<IDataEvent*>(&Sink()));
        }
        Listener().ListenTyped(product, PluginIds::Ddc, static_cast<IPluginEvent*>(&Sink()));
    }
    displayIndex_ = display_ != nullptr ? display_->GetCurrentDisplay() : 0;
    createdAt_ = Platform::GetClock().TickCount64();
}

} // namespace Lumira
