/*
 * Builds fixed-size request records for the display service and leaves the sending to
 * ServiceClient. Each record built here starts zero-filled, then takes its own size at offset 0
 * and the request code at offset 4, with the arguments further on. The text request goes out as a
 * generic request and the number pairs as second-session requests. The query reads its answer from
 * the same record it sent.
 */
#include "Vistrel/plugins/Zentu_ServicePlugin.h"

#include "Vistrel/plugins/PipeMessage.h"
#include "Vistrel/plugins/ServiceClient.h"

#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include <array>

namespace Lumira {

Zentu_ServicePlugin::Zentu_ServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool Zentu_ServicePlugin::GetName(std::string& name) const
{
    name = "Zentu_ServicePlugin";
    return true;
}

bool Zentu_ServicePlugin::ReportFirstRun(bool) { return false; }

bool Zentu_ServicePlugin::SendTexts3(std::string_view key, std::string_view name, std::string_view value)
{
    // Each text must be shorter than its slot: a 299-byte key passes, a 300-byte one is refused
    // before a record is built.
    if (key.size() >= 300 || name.size() >= 100 || value.size() >= 100) {
        return false;
    }
    auto* storage = dynamic_cast<IStorage*>(GetOwner());
    // The owner's registry root decides which keys may be written, so an owner that is not an
    // IStorage means nothing is sent.
    if (storage == nullptr || !ServiceClient::IsApplicationMachineKey(key, storage->GetRegistryRoot())) {
        return false;
    }
    std::array<std::uint8_t, ServiceClient::RecordSize> record{};
    PutU32(record, 0, ServiceClient::RecordSize);
    PutU32(record, 4, WriteMachineTextRequest);
    // The slots adjoin: 16 + 300 = 316, 316 + 100 = 416, and the last ends at 516, so changing one
    // size moves every offset after it.
    PutText(record, 16, 300, key);
    PutText(record, 316, 100, name);
    PutText(record, 416, 100, value);
    return ServiceClient::SendGenericRequest(record);
}

bool Zentu_ServicePlugin::SendScalerRects(std::span<const RECT> rects) { return ServiceClient::SendScalerRects(rects); }

bool Zentu_ServicePlugin::SendValues15(std::uint32_t first, std::uint32_t second)
{
    std::array<std::uint8_t, ServiceClient::SessionRecordSize> record{};
    PutU32(record, 0, ServiceClient::SessionRecordSize);
    PutU32(record, 4, 15);
    PutU32(record, 12, first);
    PutU32(record, 16, second);
    return ServiceClient::SendSecondSessionRequest(record);
}

bool Zentu_ServicePlugin::QueryPair25(std::uint32_t& first, std::uint32_t& second)
{
    std::array<std::uint8_t, ServiceClient::SessionRecordSize> record{};
    PutU32(record, 0, ServiceClient::SessionRecordSize);
    PutU32(record, 4, 25);
    if (!ServiceClient::SendSecondSessionRequest(record)) {
        return false;
    }
    // Read only after a successful send; on failure the caller's two values stay as they were.
    first = GetU32(record, 12);
    second = GetU32(record, 16);
    return true;
}

} // namespace Lumira
