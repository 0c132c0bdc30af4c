#include "Simulators/display_service/SessionPipeService.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"

namespace Simulators::DisplayService {

SessionPipeService::~SessionPipeService()
{
    Stop();
    SetHelperWindow(false);
}

bool SessionPipeService::Start()
{
    using namespace Lumira::ServiceClient;
    server_ = Platform::NamedPipeServer::Create(SessionPipeName(SessionPipeBaseName), Platform::PipeMode::Message);
    if (!server_) {
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void SessionPipeService::Stop()
{
    if (server_) {
        server_->Stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

void SessionPipeService::SetHelperWindow(bool on)
{
    if (!on) {
        if (helper_ != nullptr) {
            Platform::DestroyWindow(helper_);
            helper_ = nullptr;
        }
        return;
    }
    if (helper_ != nullptr) {
        return;
    }
    // Vistrel looks for it from its own process.
    Platform::ExportWindowClass(Lumira::ServiceClient::HelperWindowClass);
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = std::string(Lumira::ServiceClient::HelperWindowClass);
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    if (Platform::RegisterClassEx(windowClass) == 0 && Platform::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return;
    }
    helper_ = Platform::CreateWindowEx(0, Lumira::ServiceClient::HelperWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
}

void SessionPipeService::Serve()
{
    using namespace Lumira::ServiceClient;
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            std::vector<std::uint8_t> frame(1024, 0);
            std::size_t read = 0;
            if (!connection->Read(frame, read) || read == 0) {
                continue;
            }
            frame.resize(read);
            if (!Lumira::PipeMessage::Unprotect(frame) || frame.size() < SessionRecordSize) {
                continue; // no valid message: dropped unanswered
            }
            std::vector<std::uint8_t> record(frame.begin(), frame.begin() + SessionRecordSize);
            if (Lumira::GetU32(record, 0) != SessionRecordSize) {
                continue; // not a session record: dropped unanswered
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(record);
            }
            Answer(record);
            const auto answer = Lumira::PipeMessage::Encode(record);
            if (!answer.empty()) {
                // A client that went away takes its answer with it.
                static_cast<void>(connection->Write(
                    std::span<const std::uint8_t>(answer.data(), Lumira::PipeMessage::FrameSize(record.size()))));
            }
        } catch (...) {
            Platform::LogCaughtException("Display service: a session pipe client");
        }
    }
}

void SessionPipeService::Answer(std::span<std::uint8_t> record)
{
    constexpr std::uint32_t LastCode = 31;
    const std::uint32_t code = Lumira::GetU32(record, 4);
    // The status word carries the hit-test result (HTCLIENT) and key state
    // (1) of requests 7, 8 and 10; both read as status 1 too.
    Lumira::PutU32(record, 8, code >= 1 && code <= LastCode ? 1 : 0);
}

std::vector<std::vector<std::uint8_t>> SessionPipeService::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
