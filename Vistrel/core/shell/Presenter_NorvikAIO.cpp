#include "Vistrel/core/shell/Presenter_NorvikAIO.h"

#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/DpiApi.h"
#include "Vistrel/ui/viewmodels/DecimalValue.h"
#include "Vistrel/ui/viewmodels/OSD_VM.h"
#include "Vistrel/ui/viewmodels/Volume_VM.h"
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

namespace Lumira {

Presenter_NorvikAIO::~Presenter_NorvikAIO() { ClearViewModels(); }

void Presenter_NorvikAIO::Call(std::string_view key, std::string_view value)
{
    if (key == "this.ddc_changed") {
        PageCookies().Set(key, value);
        return;
    }
    HtmlPresenter::Call(key, value);
}

void Presenter_NorvikAIO::CreateViewModels()
{
    ClearViewModels();
    AddViewModel("default", std::make_unique<EmptyViewModel>(this, "default"));
    IProduct* product = GetProduct();
    AddViewModel("wmibrightness",
                 std::make_unique<WmiBrightness_VM>(PluginAs<IWmiBrightness>(product, PluginIds::WmiBrightness)));
    AddViewModel("volume", std::make_unique<Volume_VM>(PluginAs<IMasterVolume>(product, PluginIds::Volume),
                                                       PluginAs<IEndpointVolume>(product, PluginIds::Volume)));
    AddViewModel("preferences", std::make_unique<EmptyViewModel>(this, "preferences"));
    AddViewModel("osd", std::make_unique<OSD_VM>(this, product));
    AddSecondName("ddc", "osd");
    AddViewModel("display", std::make_unique<EmptyViewModel>(this, "display"));
    AddViewModel("appsync", std::make_unique<EmptyViewModel>(this, "appsync"));
    AddViewModel("dp", std::make_unique<EmptyViewModel>(this, "dp"));
}

std::unique_ptr<Presenter_NorvikAIO> CreatePresenter(IGui* host)
{
    auto presenter = std::make_unique<Presenter_NorvikAIO>();
    presenter->Attach(host);
    if (DpiApi::GetDpiForMonitor() == nullptr) {
        DpiApi::Load();
    }
    presenter->SetZoomHelper(std::make_unique<HtmlDlgZoomHelper>(host));
    return presenter;
}

} // namespace Lumira
