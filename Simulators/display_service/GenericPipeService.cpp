#include "Simulators/display_service/GenericPipeService.h"

#include "Vistrel/plugins/PipeMessage.h"
#include "Vistrel/plugins/ServiceClient.h"

#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

namespace Simulators::DisplayService {

namespace {

constexpr std::uint32_t WriteMachineText = 12;
constexpr std::uint32_t AppState = 14;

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
    return lower == own || lower.starts_with(own + "\\");
}

} // namespace

GenericPipeService::GenericPipeService() = default;

GenericPipeService::~GenericPipeService() { Stop(); }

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
        std::vector<std::uint8_t> frame(1024, 0);
        std::size_t read = 0;
        if (!connection->Read(frame, read) || read == 0) {
            continue;
        }
        frame.resize(read);
        // A frame that is no valid message is dropped unanswered.
        if (!Lumira::PipeMessage::Unprotect(frame) || frame.size() < Lumira::ServiceClient::RecordSize) {
            continue;
        }
        std::vector<std::uint8_t> record(frame.begin(), frame.begin() + Lumira::ServiceClient::RecordSize);
        Handle(record);
        const auto answer = Lumira::PipeMessage::Encode(record);
        connection->Write(std::span<const std::uint8_t>(answer.data(), Lumira::PipeMessage::FrameSize(record.size())));
    }
}

GenericRequest GenericPipeService::Handle(std::vector<std::uint8_t>& record)
{
    GenericRequest request;
    request.code = Lumira::GetU32(record, 4);
    if (request.code == AppState) {
        request.state = Lumira::GetU32(record, 16);
        request.answer = 1;
    } else if (request.code == WriteMachineText) {
        request.key = std::string(Lumira::GetText(record, 16, 300));
        request.name = std::string(Lumira::GetText(record, 316, 100));
        request.value = std::string(Lumira::GetText(record, 416, 100));
        std::string path;
        if (IsVistrelMachineKey(request.key, path)) {
            auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, path);
            request.answer = key && key->SetString(request.name, request.value) ? 1 : 0;
        }
    }
    Lumira::PutU32(record, 8, request.answer);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        sink = sink_;
    }
    if (sink) {
        std::string line = "request " + std::to_string(request.code);
        if (request.code == AppState) {
            line += " state " + std::to_string(request.state);
        } else if (request.code == WriteMachineText) {
            line += " key \"" + request.key + "\" value \"" + request.name + "\"";
        }
        sink(line + " answered " + std::to_string(request.answer));
    }
    return request;
}

std::vector<GenericRequest> GenericPipeService::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
