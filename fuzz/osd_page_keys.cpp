// Page keys into the on-screen-display view model: the input picks the host
// method and the prefix, then gives the key and the value (or argument) cut at
// a zero byte; a last mode raises a control-code event built from the input.
// Plug-ins that serve codes and lists answer, so every key reaches its
// plug-in call; nothing may crash and every answer is a JSON
// object or empty.
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/testing/OsdDoubles.h"
#include "Vistrel/plugins/testing/PublishedTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "Vistrel/plugins/testing/ZentuServiceDouble.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/viewmodels/OSD_VM.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

class OsdPresenter : public Lumira::HtmlPresenter {
public:
    explicit OsdPresenter(Lumira::IProduct* product) : product_(product) {}
    void CreateViewModels() override
    {
        ClearViewModels();
        AddViewModel("osd", std::make_unique<Lumira::OSD_VM>(this, product_));
        AddSecondName("ddc", "osd");
    }

private:
    Lumira::IProduct* product_;
};

void CheckAnswer(const std::string& answer)
{
    if (!answer.empty() && (answer.front() != '{' || answer.back() != '}')) {
        std::abort();
    }
}

Lumira::Testing::PluginTestProduct& Product()
{
    using namespace Lumira;
    return Testing::PublishedTestProduct([](Testing::PluginTestProduct& product) {
        Testing::Plugins plugins;
        plugins.night = false;
        product.Register(PluginIds::Ddc, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            auto* ddc = new Testing::MonitorTableDdc(owner);
            ddc->SetCode(0x10001, 0x10, Testing::MonitorCode(0, 100, 50));
            ddc->SetCode(0x10001, 0x60, Testing::MonitorCode(0, 0, 15, {15, 17}));
            return ddc;
        }));
        product.Register(PluginIds::DisplayService, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new Testing::ZentuServiceDouble(owner);
        }));
        Testing::AddServicePluginDoubles(product, plugins);
    });
}

// What the doubles logged, so that a long run does not grow them.
void ClearLogs(Lumira::Testing::PluginTestProduct& product)
{
    using namespace Lumira;
    if (auto* ddc = dynamic_cast<Testing::MonitorTableDdc*>(product.FindPlugin(PluginIds::Ddc))) {
        std::lock_guard lock(ddc->mutex);
        ddc->writes.clear();
        ddc->reads.clear();
        ddc->synced.clear();
    }
    if (auto* osd = dynamic_cast<Testing::OsdDouble*>(product.FindPlugin(PluginIds::Osd))) {
        osd->written.clear();
        osd->refreshed.clear();
    }
    if (auto* service = dynamic_cast<Testing::ZentuServiceDouble*>(product.FindPlugin(PluginIds::DisplayService))) {
        service->ClearRequests();
    }
    product.dwords.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    [[maybe_unused]] static const bool prepared = [] {
        Fuzz::FuzzStateRoot();
        return true;
    }();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte();
    Testing::PluginTestProduct& product = Product();
    ClearLogs(product);
    OsdPresenter presenter(&product);
    presenter.Attach(nullptr);
    const std::string prefix = (mode & 0x20) != 0 ? "ddc." : "osd.";
    switch (mode & 0x03) {
    case 0: {
        std::string out;
        presenter.getData(prefix + std::string(input.Rest()), out);
        CheckAnswer(out);
        break;
    }
    case 1: {
        const std::string key(input.TextUntil('\0'));
        static_cast<void>(presenter.setData(prefix + key, input.Rest()));
        break;
    }
    case 2: {
        const std::string key(input.TextUntil('\0'));
        static_cast<void>(presenter.call(prefix + key, input.Rest()));
        break;
    }
    default: {
        const std::uint32_t display = input.UInt32();
        const auto code = static_cast<std::int32_t>(input.UInt32());
        const auto value = static_cast<std::int32_t>(input.UInt32());
        const VcpEventArgs event((mode & 0x04) != 0 ? "ddc_sync" : "vcp16", display, code, value, 100, 0);
        product.RaiseData((mode & 0x04) != 0 ? PluginIds::Ddc : PluginIds::Osd, &event);
        break;
    }
    }
    return 0;
}
