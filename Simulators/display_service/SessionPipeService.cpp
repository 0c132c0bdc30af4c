#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/display_service/ProtectedRecordReader.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include "Platform/core/FailureText.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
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
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            constexpr std::size_t size = Lumira::SessionPipe::RecordSize;
            auto read = ReadProtectedRecord(*connection, size);
            if (!read) {
                continue;
            }
            std::vector<std::uint8_t>& record = *read;
            if (Lumira::PipeRecordView(record).Get(Lumira::PipeRecordHead::Size) != size) {
                continue; // not a session record: dropped unanswered
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(record);
                Answer(record, knobs_, windows_);
            }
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

void SessionPipeService::Answer(std::span<std::uint8_t> bytes)
{
    NotifyWindows windows;
    Answer(bytes, SessionKnobs{}, windows);
}

void SessionPipeService::Answer(std::span<std::uint8_t> bytes, const SessionKnobs& knobs, NotifyWindows& windows)
{
    using namespace Lumira::SessionPipe;
    Lumira::PipeRecord record(bytes);
    const std::uint32_t code = record.Code();
    if (code < AutoPivot || code > FirstRun) {
        // The status word carries the hit-test result (HTCLIENT) and key state
        // (1) of the hit tests and key-state requests; both read as status 1 too.
        record.SetStatus(code >= SetWindowPos && code <= Flag31 ? 1 : 0);
        return;
    }
    if (knobs.refuse) {
        record.SetStatus(0);
        return;
    }
    if (code == AutoPivot) {
        switch (record.Get(AutoPivotSub)) {
        case AutoPivotQuery:
            record.Set(AutoPivotBits, knobs.orientationBits);
            record.Set(AutoPivotValue, knobs.orientationValue);
            break;
        case AutoPivotStartNotify:
            windows.autoPivotWindow = record.Get(AutoPivotWindow);
            windows.autoPivotMessage = record.Get(Lumira::SessionPipe::AutoPivotMessage);
            break;
        case AutoPivotStopNotify:
            windows.autoPivotWindow = 0;
            windows.autoPivotMessage = 0;
            break;
        default:
            record.SetStatus(0);
            return;
        }
    } else if (code == UacPromptNotify) {
        windows.uacPromptWindow = record.Get(UacPromptWindow);
        windows.uacPromptMessage = record.Get(UacPromptMessage);
    }
    record.SetStatus(1);
}

void SessionPipeService::SetKnobs(const SessionKnobs& knobs)
{
    std::lock_guard lock(mutex_);
    knobs_ = knobs;
}

NotifyWindows SessionPipeService::Windows() const
{
    std::lock_guard lock(mutex_);
    return windows_;
}

namespace {

bool PostTo(std::uint64_t window, std::uint32_t message, WPARAM wParam)
{
    if (window == 0 || message == 0) {
        return false;
    }
    return Platform::PostMessage(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)), message, wParam, 0) !=
           FALSE;
}

} // namespace

bool SessionPipeService::PostAutoPivot(std::int32_t angle) const
{
    const NotifyWindows windows = Windows();
    return PostTo(windows.autoPivotWindow, windows.autoPivotMessage,
                  static_cast<WPARAM>(static_cast<std::uint32_t>(angle)));
}

bool SessionPipeService::PostUacPrompt() const
{
    const NotifyWindows windows = Windows();
    return PostTo(windows.uacPromptWindow, windows.uacPromptMessage, 0);
}

std::vector<std::vector<std::uint8_t>> SessionPipeService::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
