// Commands on Vistrel's pipe, which the display service's process sends: the
// input is a received record, handled as the server does once its frame is
// unprotected. Nothing past the record may be touched, and the status must
// be 0 or 1. The input after a first byte is also tried as a protected frame.
#include "Platform/shm/MemoryProtection.h"
#include "Vistrel/core/tests/FakeProduct.h"
#include "Vistrel/plugins/PipeMessage.h"
#include "Vistrel/plugins/VistrelServicePlugin.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    static Testing::FakeProduct* product = [] {
        Fuzz::FuzzStateRoot();
        Platform::InstallCrypt32Module();
        return new Testing::FakeProduct();
    }();
    static VistrelServicePlugin* plugin = [] {
        auto* created = new VistrelServicePlugin(product);
        created->PlugInBase::SetReady(); // ready without serving the pipe
        return created;
    }();
    Fuzz::FuzzInput input(data, size);
    const bool framed = (input.Byte() & 1) != 0;
    const std::string_view rest = input.Rest();
    std::vector<std::uint8_t> buffer(rest.begin(), rest.end());
    buffer.resize(buffer.size() + 16, 0xA5); // a guard after the record
    std::span<std::uint8_t> record(buffer.data(), rest.size());
    if (framed && (record.empty() || record.size() % 16 != 0 || !PipeMessage::Unprotect(record))) {
        return 0;
    }
    const bool handled = plugin->HandleCommand(record);
    if (record.size() >= 12 && GetU32(record, 8) != (handled ? 1u : 0u))
        std::abort();
    for (std::size_t i = record.size(); i < buffer.size(); ++i) {
        if (buffer[i] != 0xA5)
            std::abort();
    }
    return 0;
}
