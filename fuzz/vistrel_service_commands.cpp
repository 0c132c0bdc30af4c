// Commands on Vistrel's pipe, which the display service's process sends: the
// input is a received record, handled as the server does once its frame is
// unprotected, by a plug-in whose neighbours hold lists and texts to hand
// out. Nothing past the record may be touched, and the status must be 0 or
// 1. The input after a first byte is also tried as a protected frame, and
// with the product's holder plug-ins in place of the working neighbours.
#include "Platform/shm/MemoryProtection.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"
#include "Vistrel/color/plugins/ColorControlPlugin3D.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/plugins/osd/OSDCalPlugin.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Entries that fill their arrays, and more of each than a reply holds; made
// once and copied, since filling the texts character by character costs more
// than the command.
struct Neighbours {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    std::vector<std::u16string> presetNames;
    std::vector<std::uint16_t> supported;
};

const Neighbours& FullNeighbours()
{
    static const Neighbours made = [] {
        Neighbours full;
        for (int i = 0; i < 40; ++i) {
            full.entries.emplace_back(std::u16string(i == 0 ? 300 : 5, u'a'), std::u16string(300, u'p'));
            full.presetNames.emplace_back(std::u16string(200, u'm'));
            full.supported.push_back(static_cast<std::uint16_t>(i));
        }
        return full;
    }();
    return made;
}

void FillNeighbours(Lumira::Testing::PluginTestProduct& product)
{
    using namespace Lumira::Testing;
    auto* appSync = dynamic_cast<AppSyncDouble*>(product.FindPlugin(Lumira::PluginIds::AppSync));
    auto* osd = dynamic_cast<OsdDouble*>(product.FindPlugin(Lumira::PluginIds::Osd));
    if (appSync == nullptr || osd == nullptr) {
        std::abort();
    }
    const Neighbours& full = FullNeighbours();
    appSync->entries = full.entries;
    appSync->presetNames = full.presetNames;
    osd->supported = full.supported;
}

// The product's holders for the plug-ins not built yet.
void AddHolders(Lumira::Testing::PluginTestProduct& product)
{
    using namespace Lumira;
    using Testing::MakePluginFactory;
    product.Register(PluginIds::Osd, MakePluginFactory([](IProduct* owner) { return new OSDCalPlugin(owner); }));
    product.Register(PluginIds::Partition, MakePluginFactory([](IProduct* owner) { return new DPPlugin_Vistrel(owner); }));
    product.Register(PluginIds::AppSync, MakePluginFactory([](IProduct* owner) { return new AppSyncPlugin_NorvikAIO(owner); }));
    product.Register(PluginIds::ColorModes, MakePluginFactory([](IProduct* owner) { return new ColorControlPlugin3D(owner); }));
    for (PluginID id : {PluginIds::AppSync, PluginIds::Partition, PluginIds::Osd, PluginIds::ColorModes}) {
        product.GetPlugin(id);
    }
}

// The holders start as the product starts them (application lists built,
// layouts loaded, files saved), which takes some hundred times longer than a
// command: one product of them serves a run of inputs, and a new one the next
// run, on an emptied state root, so what the commands add (the presets' files
// grow with each application added) stays bounded. A finding on this road may
// so need commands of the inputs before it, as a real service's sequence would.
constexpr int kInputsPerHoldersProduct = 400;

void EmptyStateRoot()
{
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(Fuzz::FuzzStateRoot(), ignored)) {
        entries.push_back(entry.path());
    }
    for (const auto& entry : entries) {
        std::filesystem::remove_all(entry, ignored);
    }
}

// Never destroyed at exit, where the plug-ins' own tables may be gone before it.
Lumira::Testing::PluginTestProduct& HoldersProduct()
{
    static Lumira::Testing::PluginTestProduct* product = nullptr;
    static int served = 0;
    if (!product || ++served >= kInputsPerHoldersProduct) {
        delete product;
        // The presets keep their configuration process-wide; the next product reads it anew.
        Lumira::AppSyncConfig::Release();
        EmptyStateRoot();
        product = new Lumira::Testing::PluginTestProduct;
        Lumira::Testing::Plugins plugins;
        plugins.partition = plugins.appSync = plugins.colorMode = plugins.osd = false;
        Lumira::Testing::AddServicePluginDoubles(*product, plugins);
        AddHolders(*product);
        served = 0;
    }
    return *product;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    [[maybe_unused]] static const bool prepared = [] {
        Fuzz::FuzzStateRoot();
        Platform::InstallCrypt32Module();
        return true;
    }();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte();
    const bool framed = (mode & 1) != 0;
    const bool holders = (mode & 2) != 0;
    const std::string_view rest = input.Rest();
    std::vector<std::uint8_t> buffer(rest.begin(), rest.end());
    buffer.resize(buffer.size() + 16, 0xA5); // a guard after the record
    std::span<std::uint8_t> record(buffer.data(), rest.size());
    if (framed && (record.empty() || record.size() % 16 != 0 || !PipeMessage::Unprotect(record))) {
        return 0;
    }
    // Otherwise a fresh product each time, so what one input adds does not pile up.
    std::optional<Testing::PluginTestProduct> working;
    if (!holders) {
        working.emplace();
        Testing::AddServicePluginDoubles(*working);
        FillNeighbours(*working);
    }
    Testing::PluginTestProduct& product = holders ? HoldersProduct() : *working;
    VistrelServicePlugin plugin(&product);
    plugin.PlugInBase::SetReady(); // ready without serving the pipe
    const bool handled = plugin.HandleCommand(record);
    if (record.size() >= 12 && GetU32(record, 8) != (handled ? 1u : 0u))
        std::abort();
    for (std::size_t i = record.size(); i < buffer.size(); ++i) {
        if (buffer[i] != 0xA5)
            std::abort();
    }
    return 0;
}
