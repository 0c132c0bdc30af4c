/*
 * Builds simulated machines from the inside out: a monitor goes into an output, an output onto an
 * adapter, an adapter into the machine. The Make functions return free-standing values, while
 * AddAdapter fills in the identifiers that depend on the adapter's place in the machine. The last
 * functions change the subsystem id of the adapter "dgpu" in an existing machine and put the
 * default one back.
 */
#include "Simulators/machine/MachineBuilders.h"

#include <cstdio>
#include <string_view>

namespace Simulators {

using Platform::MachineAdapter;
using Platform::MachineMonitor;
using Platform::MachineOutput;
using Platform::SimulatedMachine;

MachineAdapter MakeAdapter(std::string id, std::string description, std::uint32_t vendorId, std::uint32_t deviceId,
                           std::uint32_t subSysId, std::uint32_t revision)
{
    MachineAdapter adapter;
    adapter.id = std::move(id);
    adapter.description = std::move(description);
    adapter.vendorId = vendorId;
    adapter.deviceId = deviceId;
    adapter.subSysId = subSysId;
    adapter.revision = revision;
    return adapter;
}

MachineMonitor MakeMonitor(std::string id, std::string pnpId, std::uint16_t productCode, std::string model, int widthPx,
                           int heightPx)
{
    MachineMonitor monitor;
    monitor.id = std::move(id);
    monitor.pnpId = std::move(pnpId);
    monitor.productCode = productCode;
    monitor.model = std::move(model);
    monitor.widthPx = widthPx;
    monitor.heightPx = heightPx;
    // Needs pnpId and productCode set first. The product code is appended in decimal, so code 2
    // ends in "UID2".
    monitor.instanceId = "5&" + monitor.HardwareId() + "&0&UID" + std::to_string(productCode);
    // Comes last, when the identity and the size are in place; a later change to them needs
    // another rebuild.
    Platform::RebuildEdid(monitor);
    return monitor;
}

MachineOutput MakeOutput(int displayNumber, RECT desktop, std::optional<MachineMonitor> monitor)
{
    MachineOutput output;
    output.deviceName = "\\\\.\\DISPLAY" + std::to_string(displayNumber);
    output.desktop = desktop;
    // Attachment follows from the monitor alone. `primary` is left for the caller to set.
    output.attachedToDesktop = monitor.has_value();
    if (monitor) {
        output.monitors.push_back(std::move(*monitor));
    }
    return output;
}

MachineAdapter& AddAdapter(SimulatedMachine& machine, MachineAdapter adapter)
{
    // Taken before the push, so it is the new adapter's own position. Software adapters count too,
    // which leaves gaps in the driver indexes of the hardware ones.
    const std::size_t index = machine.adapters.size();
    // A LUID counts as missing only when both halves are zero. The second adapter (index 1) gets
    // 0xD3A1, a video key ending in 000000000002 and the driver index "0001".
    if (adapter.luidLow == 0 && adapter.luidHigh == 0) {
        adapter.luidLow = static_cast<std::uint32_t>(0xC3A1 + 0x1000 * index);
    }
    if (adapter.videoKey.empty()) {
        char key[64];
        std::snprintf(key, sizeof key, "{d3b2a1c0-7e6f-4a5b-8c9d-%012zx}", index + 1);
        adapter.videoKey = key;
    }
    if (adapter.driverIndex.empty() && !adapter.software) {
        char instance[16];
        std::snprintf(instance, sizeof instance, "%04zu", index);
        adapter.driverIndex = instance;
    }
    machine.adapters.push_back(std::move(adapter));
    return machine.adapters.back();
}

Platform::SimulatedMachine MakeTwoMonitorMachine()
{
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    // The reference stays good because no further adapter is added here.
    auto& adapter = AddAdapter(machine, MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0x22D81E2B));
    adapter.outputs.push_back(MakeOutput(1, RECT{0, 0, 1920, 1080}, MakeMonitor("one", "NVK", 1, "One")));
    adapter.outputs.back().primary = true;
    adapter.outputs.push_back(MakeOutput(2, RECT{1920, 0, 3840, 1080}, MakeMonitor("two", "NVK", 2, "Two")));
    return machine;
}

namespace {

constexpr std::string_view kDiscreteAdapter = "dgpu";

MachineAdapter* DiscreteAdapter(SimulatedMachine& machine)
{
    for (auto& adapter : machine.adapters) {
        if (adapter.id == kDiscreteAdapter) {
            return &adapter;
        }
    }
    return nullptr;
}

bool SetDiscreteSubSysId(SimulatedMachine& machine, std::uint32_t subSysId)
{
    MachineAdapter* adapter = DiscreteAdapter(machine);
    // Without a "dgpu" adapter the machine is left unchanged.
    if (adapter == nullptr) {
        return false;
    }
    adapter->subSysId = subSysId;
    adapter->pnpDeviceId.clear(); // built again from the ids
    return true;
}

} // namespace

bool GiveProductAdapter(Platform::SimulatedMachine& machine)
{
    return SetDiscreteSubSysId(machine, kProductAdapterSubSysId);
}

bool TakeProductAdapter(Platform::SimulatedMachine& machine)
{
    // A fresh default machine supplies the id, so the result is the default value and not whatever
    // `machine` held before GiveProductAdapter. `original` points into this local and must not
    // outlive it.
    SimulatedMachine defaults = SimulatedMachine::Default();
    const MachineAdapter* original = DiscreteAdapter(defaults);
    return original != nullptr && SetDiscreteSubSysId(machine, original->subSysId);
}

} // namespace Simulators
