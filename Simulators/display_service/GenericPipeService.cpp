#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/ProtectedRecordReader.h"

#include "Vistrel/core/product/ProductBase.h"
#include "Vistrel/plugins/osd/FactoryCalibration.h"
#include "Vistrel/plugins/service/GenericPipeRecord.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Platform/core/FailureText.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/registry/Registry.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/registry/RegistryKey.h"

namespace Simulators::DisplayService {

namespace {

namespace Generic = Lumira::GenericPipe;

// "HKLM\" and a key at or below Vistrel's own key; ".." never names a key here.
bool IsVistrelMachineKey(std::string_view key, std::string& path)
{
    constexpr std::string_view prefix = "HKLM\\";
    if (!key.starts_with(prefix)) {
        return false;
    }
    path = std::string(key.substr(prefix.size()));
    const std::string lower = Platform::ToLowerAscii(path);
    const std::string own = Platform::ToLowerAscii(VistrelMachineKey);
    if (path.find("..") != std::string::npos) {
        return false;
    }
    // The added backslash keeps out siblings that merely begin alike: if the own key were a\b,
    // then a\b\c passes and a\bc does not.
    return lower == own || lower.starts_with(own + "\\");
}

} // namespace

GenericPipeService::GenericPipeService() = default;

GenericPipeService::~GenericPipeService()
{
    // The pipe thread ends first, so no request it serves can schedule a marker or start the timer
    // thread during the steps below. A marker still waiting for its time is then dropped, not
    // written.
    Stop();
    {
        std::lock_guard lock(markerMutex_);
        markerStop_ = true;
    }
    markerChanged_.notify_all();
    if (markerThread_.joinable()) {
        markerThread_.join();
    }
}

void GenericPipeService::SetCalibrationDelay(std::optional<Platform::Milliseconds> delay)
{
    // Read when a marker is scheduled, so a new delay leaves one that is already pending at its
    // old time.
    std::lock_guard lock(markerMutex_);
    calibrationDelay_ = delay;
}

void GenericPipeService::WriteCalibrationMarker()
{
    const std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) +
                               std::string(Lumira::ProductBase::SharedSubFolder);
    const auto mapped = Platform::MapWindowsPath(folder);
    // Each step runs only if the one before it succeeded. The marker is an empty file, so its
    // presence alone carries the message, and a failure shows only in the log.
    const bool written =
        mapped && Platform::CreateDirectoryChain(*mapped) &&
        Platform::WriteFileAtomic(*mapped / std::string(Lumira::FactoryCalibration::CompleteMarker), {});
    Log(written ? "calibration complete" : "the calibration marker was not written");
}

void GenericPipeService::Log(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the sink runs without mutex_, which it would need again to call Requests
        // or SetLogSink.
        sink = sink_;
    }
    if (sink) {
        sink(line);
    }
}

void GenericPipeService::ScheduleCalibrationMarker()
{
    std::unique_lock lock(markerMutex_);
    if (!calibrationDelay_) {
        return; // the tool never finishes
    }
    if (calibrationDelay_->count() <= 0) {
        // Without a delay the marker is written on the calling thread, so it is there before the
        // request is answered. The lock is released first, as the write touches files and calls
        // the sink.
        lock.unlock();
        WriteCalibrationMarker();
        return;
    }
    // A request that comes while a marker is pending moves its time instead of adding a second
    // one: with a delay of 3000, requests at ticks 10000 and 11000 give a single marker at 14000.
    markerDue_ = Platform::GetClock().TickCount64() + static_cast<std::uint64_t>(calibrationDelay_->count());
    // Tells a waiting timer thread that the due time it works with is out of date.
    ++markerGeneration_;
    if (!markerThread_.joinable()) {
        markerThread_ = std::thread([this] { RunMarkerTimer(); });
    }
    markerChanged_.notify_all();
}

// Waits either for a first due time or until the known one is reached, and looks at everything
// afresh after each wake-up. markerMutex_ is held except during the waits and the write.
void GenericPipeService::RunMarkerTimer()
{
    std::unique_lock lock(markerMutex_);
    while (!markerStop_) {
        // Taken under the lock, so a schedule made at any moment after this makes the predicate
        // true and its wake-up cannot be missed.
        const std::uint64_t generation = markerGeneration_;
        const auto changed = [&] { return markerStop_ || markerGeneration_ != generation; };
        if (!markerDue_) {
            markerChanged_.wait(lock, changed);
            continue;
        }
        const std::uint64_t now = Platform::GetClock().TickCount64();
        if (now < *markerDue_) {
            // The due time is in the predicate too: the clock may move on between
            // reading it here and the wait taking its own reading.
            const std::uint64_t due = *markerDue_;
            const auto dueOrChanged = [&] { return changed() || Platform::GetClock().TickCount64() >= due; };
            Platform::GetClock().WaitFor(lock, markerChanged_, Platform::Milliseconds(due - now), dueOrChanged);
            continue;
        }
        // Cleared before the lock is released: a request that schedules a new marker during the
        // write sets markerDue_ again, and clearing it afterwards would lose that one.
        markerDue_.reset();
        lock.unlock();
        WriteCalibrationMarker();
        lock.lock();
    }
}

void GenericPipeService::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool GenericPipeService::Start()
{
    registration_ = Platform::ServiceRegistration::Register(Lumira::ServiceClient::ServiceName,
                                                           {Lumira::ServiceClient::WakeControl});
    server_ = Platform::NamedPipeServer::Create(Lumira::ServiceClient::GenericPipeName, Platform::PipeMode::Message);
    // Either part alone is of no use, so both are given back. The thread starts only after this
    // check, since Serve uses server_ without testing it.
    if (!registration_ || !server_) {
        registration_.reset();
        server_.reset();
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void GenericPipeService::Stop()
{
    // Stopping the server makes Accept return nothing, which ends Serve. The server is destroyed
    // only after the join, because the thread uses it until then.
    if (server_) {
        server_->Stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
    registration_.reset();
}

void GenericPipeService::Serve()
{
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            auto read = ReadProtectedRecord(*connection, Generic::RecordSize);
            if (!read) {
                continue;
            }
            std::vector<std::uint8_t>& record = *read;
            if (answerKnob_.load() == AnswerKnob::Busy) {
                continue; // read, dropped unanswered
            }
            Handle(record);
            auto answer = Lumira::PipeMessage::Encode(record);
            if (answer.empty()) {
                continue; // no protection: nothing goes out
            }
            const std::size_t size = Lumira::PipeMessage::FrameSize(record.size());
            if (answerKnob_.load() == AnswerKnob::BadChecksum) {
                // The sum is changed in the clear: a changed protected byte would scramble its
                // whole block, whose sum then comes out right one time in 256.
                static_cast<void>(Platform::CryptUnprotectMemory(answer.data(), static_cast<DWORD>(size),
                                                                 Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
                answer[size - 1] ^= 0x5A;
                static_cast<void>(Platform::CryptProtectMemory(answer.data(), static_cast<DWORD>(size),
                                                               Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
            } else if (answerKnob_.load() == AnswerKnob::ProtectionMissing) {
                // The knob wants the answer sent unprotected; a refusal leaves it protected, which the test sees.
                static_cast<void>(Platform::CryptUnprotectMemory(answer.data(), static_cast<DWORD>(size),
                                                                 Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
            }
            // A client that went away takes its answer with it.
            static_cast<void>(connection->Write(std::span<const std::uint8_t>(answer.data(), size)));
        } catch (...) {
            Platform::LogCaughtException("Display service: a generic pipe client");
        }
    }
}

// Decodes the record, acts on its code, writes values and status back into the same bytes, then
// records and logs the request. An unlisted code changes nothing, yet it is recorded and answered
// too, with the status the request started with.
GenericRequest GenericPipeService::Handle(std::vector<std::uint8_t>& bytes)
{
    Lumira::PipeRecord record(bytes);
    GenericRequest request;
    request.code = record.Code();
    // Held for the whole call, the sink included, so a sink must not call SetWmiBrightness or
    // SetTextAnswer, which lock it too.
    std::lock_guard state(stateMutex_);
    switch (request.code) {
    case Generic::AppState:
        request.state = record.Get(Generic::Value);
        request.answer = 1;
        break;
    case Generic::Texts:
    case Generic::RunProgram: // recorded, never run
    case Generic::MachineText:
    // The braces give path and dataField a scope of their own; without them the later case labels
    // would jump past their initialisation, which C++ forbids.
    case Generic::MachineData: {
        request.key = std::string(record.Get(Generic::Key));
        request.name = std::string(record.Get(Generic::ValueName));
        request.value = std::string(record.Get(Generic::ValueText));
        std::string path;
        const Lumira::BytesField dataField = Generic::ValueData;
        if (request.code == Generic::Texts || request.code == Generic::RunProgram) {
            request.answer = 1;
            // Stands in for the calibration tool: the program is not started, but an argument text
            // beginning with "/i" sets the marker on its way.
            if (request.code == Generic::RunProgram && request.value.starts_with("/i")) {
                ScheduleCalibrationMarker();
            }
        } else if (record.Fits(dataField.offset, dataField.size) && IsVistrelMachineKey(request.key, path)) {
            auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, path);
            const auto data = std::span<const BYTE>(bytes).subspan(dataField.offset, dataField.size);
            // The status is 1 only when the key could be opened or created and the value was
            // written.
            request.answer = key && (request.code == Generic::MachineText ? key->SetString(request.name, request.value)
                                                                          : key->SetBinary(request.name, data))
                                 ? 1
                                 : 0;
        }
        break;
    }
    case Generic::WmiSupported:
        record.Set(Generic::Value, wmi_.supported ? 1 : 0);
        request.answer = 1;
        break;
    case Generic::WmiBrightness:
        record.Set(Generic::Value, wmi_.brightness);
        request.answer = 1;
        break;
    case Generic::WmiLevels:
        record.Set(Generic::LevelCount, static_cast<std::uint32_t>(wmi_.levels.size()));
        for (std::size_t i = 0; i < wmi_.levels.size(); ++i) {
            record.Set(Generic::Levels[i], wmi_.levels[i]);
        }
        request.answer = 1;
        break;
    case Generic::WmiSetBrightness:
        request.state = record.Get(Generic::Value);
        // Kept as the new brightness, so a later WmiBrightness request reads back what was set
        // here.
        wmi_.brightness = request.state;
        request.answer = 1;
        break;
    case Generic::CommandText:
        request.value = std::string(record.Get(Generic::Command));
        request.answer = 1;
        break;
    case Generic::WideGamutSwitch:
        request.state = record.Get(Generic::Value);
        wideGamut_ = request.state != 0;
        request.answer = 1;
        break;
    case Generic::WideGamutQuery:
        record.Set(Generic::Value, wideGamut_ ? 1 : 0);
        request.answer = 1;
        break;
    case Generic::TextQuery:
        record.Set(Generic::AnswerText, textAnswer_.text);
        request.value = textAnswer_.text;
        // Unlike the other codes, the status here comes from SetTextAnswer, so a test can have the
        // query fail.
        request.answer = textAnswer_.status;
        break;
    default:
        break;
    }
    record.SetStatus(request.answer);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the sink runs, so a sink that calls Requests already finds this one.
        requests_.push_back(request);
        sink = sink_;
    }
    if (sink) {
        std::string line = "request " + std::to_string(request.code);
        if (request.code == Generic::AppState) {
            line += " state " + std::to_string(request.state);
        } else if (request.code == Generic::RunProgram) {
            line += " \"" + request.name + " " + request.value + "\"";
        } else if (request.code == Generic::MachineText) {
            line += " key \"" + request.key + "\" value \"" + request.name + "\"";
        }
        sink(line + " answered " + std::to_string(request.answer));
    }
    return request;
}

void GenericPipeService::SetAnswerKnob(AnswerKnob knob) { answerKnob_.store(knob); }

void GenericPipeService::SetTextAnswer(TextAnswer answer)
{
    std::lock_guard state(stateMutex_);
    textAnswer_ = std::move(answer);
}

void GenericPipeService::SetWmiBrightness(WmiBrightness wmi)
{
    std::lock_guard lock(stateMutex_);
    wmi_ = std::move(wmi);
}

std::vector<GenericRequest> GenericPipeService::Requests() const
{
    // Returns a copy in the order the requests were handled, so the caller can go through it while
    // new ones come in.
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
