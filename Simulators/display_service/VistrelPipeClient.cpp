#include "Simulators/display_service/VistrelPipeClient.h"

#include "Vistrel/plugins/PipeMessage.h"
#include "Vistrel/plugins/VistrelServicePlugin.h"

#include <chrono>

namespace Simulators::DisplayService {

std::vector<std::uint8_t> VistrelCommand(std::uint32_t code, std::size_t size)
{
    std::vector<std::uint8_t> record(size, 0);
    Lumira::PutU32(record, 0, static_cast<std::uint32_t>(size));
    Lumira::PutU32(record, 4, code);
    return record;
}

bool SendVistrelCommand(std::vector<std::uint8_t>& record)
{
    std::size_t size = 0;
    return Lumira::PipeMessage::Exchange(Lumira::VistrelServicePlugin::PipeName(), record, record, size);
}

std::vector<std::string> DisplayLines(const std::vector<std::uint8_t>& reply)
{
    using Plugin = Lumira::VistrelServicePlugin;
    std::vector<std::string> lines;
    const std::uint32_t count = Lumira::GetU32(reply, 12);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t offset = Plugin::TextSlotOffset + Plugin::TextSlotSize * k;
        if (offset + Plugin::TextSlotSize > reply.size()) {
            break;
        }
        lines.push_back(Lumira::GetWideText(reply, offset, Plugin::TextSlotSize));
    }
    return lines;
}

VistrelPipeWatcher::~VistrelPipeWatcher() { Stop(); }

void VistrelPipeWatcher::Start(std::function<void(const std::string&)> log)
{
    log_ = std::move(log);
    stopping_ = false;
    thread_ = std::thread([this] { Watch(); });
}

void VistrelPipeWatcher::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void VistrelPipeWatcher::Watch()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
                return;
            }
        }
        auto record = VistrelCommand(19);
        if (!SendVistrelCommand(record)) {
            continue;
        }
        log_("Vistrel answered 19 with status " + std::to_string(Lumira::GetU32(record, 8)) + " and " +
             std::to_string(Lumira::GetU32(record, 12)) + " displays");
        for (const std::string& line : DisplayLines(record)) {
            log_("  " + line);
        }
        return;
    }
}

} // namespace Simulators::DisplayService
