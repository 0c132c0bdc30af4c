/*
 * Builds commands for Vistrel's pipe, sends them and reads the answers out of the same bytes. A
 * request is a zeroed record whose code, numbers and text slots are filled in before the exchange,
 * which writes the answer over them, so a field read after sending is Vistrel's and no longer the
 * caller's. The watcher uses the same path on its own thread: it asks for the displays until
 * Vistrel handles the command, logs them and ends. Its stop flag is shared under the mutex.
 */
#include "Simulators/display_service/VistrelPipeClient.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/VistrelPipeRecord.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"

#include <chrono>

namespace Simulators::DisplayService {

std::vector<std::uint8_t> VistrelCommand(std::uint32_t code, std::size_t size)
{
    std::vector<std::uint8_t> record(size, 0);
    Lumira::PipeRecord(record).Begin(code);
    return record;
}

bool SendVistrelCommand(std::vector<std::uint8_t>& record)
{
    std::size_t size = 0;
    return Lumira::PipeMessage::Exchange(Lumira::VistrelServicePlugin::PipeName(), record, record, size);
}

namespace {

// Slots that lie wholly inside the record, at most `count` of them.
std::vector<std::string> SlotTexts(const std::vector<std::uint8_t>& bytes, std::size_t first, std::size_t count)
{
    const Lumira::PipeRecordView record(bytes);
    std::vector<std::string> texts;
    for (std::size_t k = first; k < first + count; ++k) {
        const Lumira::WideTextField slot = Lumira::VistrelPipe::Slots[k];
        // A count in the reply larger than the record has room for ends here, giving fewer texts
        // instead of a read past the end.
        if (!record.Fits(slot.offset, slot.size)) {
            break;
        }
        texts.push_back(record.Get(slot));
    }
    return texts;
}

} // namespace

std::vector<std::string> DisplayLines(const std::vector<std::uint8_t>& reply)
{
    // The count comes from the reply itself, so SlotTexts has to bound it by the record's size.
    return SlotTexts(reply, 0, Lumira::PipeRecordView(reply).Get(Lumira::VistrelPipe::Count));
}

VistrelRequest::VistrelRequest(std::uint32_t code, std::size_t size) : record_(VistrelCommand(code, size)) {}

VistrelRequest& VistrelRequest::Set(std::size_t offset, std::uint32_t value)
{
    Lumira::PutU32(record_, offset, value);
    return *this;
}

VistrelRequest& VistrelRequest::Set64(std::size_t offset, std::uint64_t value)
{
    // Low half first: 0x100000002 puts 2 at offset and 1 at offset + 4, so the field takes eight
    // bytes.
    Lumira::PutU32(record_, offset, static_cast<std::uint32_t>(value));
    Lumira::PutU32(record_, offset + 4, static_cast<std::uint32_t>(value >> 32));
    return *this;
}

VistrelRequest& VistrelRequest::SetText(std::size_t slot, std::string_view text)
{
    Lumira::PipeRecord(record_).Set(Lumira::VistrelPipe::Slots[slot], text);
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

// Destroying a std::thread that is still joinable ends the process, so the thread is joined first.
VistrelPipeWatcher::~VistrelPipeWatcher() { Stop(); }

void VistrelPipeWatcher::Start(std::function<void(const std::string&)> log)
{
    // The sink and the flag are set before the thread exists, because Watch reads both.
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
    // The lock is given up before the join: Watch must take the mutex again to leave its wait, and
    // joining while holding it would hang.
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
            // Waiting comes first, so the first question goes out half a second after Start. The
            // predicate is also checked before sleeping, so a stop set between two rounds is not
            // missed.
            if (wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
                return;
            }
        }
        namespace Pipe = Lumira::VistrelPipe;
        // A new record each round, since the last exchange may have overwritten the old one.
        auto record = VistrelCommand(Pipe::ListDisplays);
        const Lumira::PipeRecordView reply(record);
        // Vistrel answers status 0 until its plug-ins are ready.
        if (!SendVistrelCommand(record) || reply.Status() != Pipe::Handled) {
            continue;
        }
        log_("Vistrel answered " + std::to_string(Pipe::ListDisplays) + " with status " +
             std::to_string(reply.Status()) + " and " + std::to_string(reply.Get(Pipe::Count)) + " displays");
        for (const std::string& line : DisplayLines(record)) {
            log_("  " + line);
        }
        // One handled answer is enough. The finished thread stays joinable until Stop collects it.
        return;
    }
}

} // namespace Simulators::DisplayService
