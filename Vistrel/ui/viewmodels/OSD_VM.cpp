#include "Vistrel/ui/viewmodels/OSD_VM.h"

#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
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
        osd_ = dynamic_cast<IOsd*>(product->GetPlugin(11));
        display_ = dynamic_cast<IDisplay*>(product->GetPlugin(3));
        ddc_ = dynamic_cast<IDdc*>(product->GetPlugin(2));
        for (std::uint32_t id : {11u, 2u, 3u}) {
            Listener().ListenTyped(product, id, static_cast<IDataEvent*>(&Sink()));
        }
        Listener().ListenTyped(product, 2, static_cast<IPluginEvent*>(&Sink()));
    }
    displayIndex_ = display_ != nullptr ? display_->GetCurrentDisplay() : 0;
    createdAt_ = Platform::GetClock().TickCount64();
}

} // namespace Lumira
