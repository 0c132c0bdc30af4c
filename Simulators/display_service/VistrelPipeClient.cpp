#include "Simulators/display_service/VistrelPipeClient.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"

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

namespace {

std::size_t SlotOffset(std::size_t slot)
{
    using Plugin = Lumira::VistrelServicePlugin;
    return Plugin::TextSlotOffset + Plugin::TextSlotSize * slot;
}

// Slots that lie wholly inside the record, at most `count` of them.
std::vector<std::string> SlotTexts(const std::vector<std::uint8_t>& record, std::size_t first, std::size_t count)
{
    using Plugin = Lumira::VistrelServicePlugin;
    std::vector<std::string> texts;
    for (std::size_t k = first; k < first + count; ++k) {
        if (SlotOffset(k) + Plugin::TextSlotSize > record.size()) {
            break;
        }
        texts.push_back(Lumira::GetWideText(record, SlotOffset(k), Plugin::TextSlotSize));
    }
    return texts;
}

} // namespace

std::vector<std::string> DisplayLines(const std::vector<std::uint8_t>& reply)
{
    return SlotTexts(reply, 0, Lumira::GetU32(reply, 12));
}

VistrelRequest::VistrelRequest(std::uint32_t code, std::size_t size) : record_(VistrelCommand(code, size)) {}

VistrelRequest& VistrelRequest::Set(std::size_t offset, std::uint32_t value)
{
    Lumira::PutU32(record_, offset, value);
    return *this;
}

VistrelRequest& VistrelRequest::Set64(std::size_t offset, std::uint64_t value)
{
    Lumira::PutU32(record_, offset, static_cast<std::uint32_t>(value));
    Lumira::PutU32(record_, offset + 4, static_cast<std::uint32_t>(value >> 32));
    return *this;
}

VistrelRequest& VistrelRequest::SetText(std::size_t slot, std::string_view text)
{
    Lumira::PutWideText(record_, SlotOffset(slot), Lumira::VistrelServicePlugin::TextSlotSize, text);
    return *this;
}

bool VistrelRequest::Send() { return SendVistrelCommand(record_); }

std::uint32_t VistrelRequest::Field(std::size_t offset) const { return Lumira::GetU32(record_, offset); }

std::string VistrelRequest::Text(std::size_t slot) const
{
    const auto texts = SlotTexts(record_, slot, 1);
    return texts.empty() ? std::string() : texts.front();
}

std::vector<std::string> VistrelRequest::Texts(std::size_t first, std::size_t count) const
{
    return SlotTexts(record_, first, count);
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
        // Vistrel answers status 0 until its plug-ins are ready.
        if (!SendVistrelCommand(record) || Lumira::GetU32(record, 8) != 1) {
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
