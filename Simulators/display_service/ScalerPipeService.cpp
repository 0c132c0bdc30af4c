#include "Simulators/display_service/ScalerPipeService.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Platform/core/FailureText.h"

namespace Simulators::DisplayService {

ScalerPipeService::~ScalerPipeService() { Stop(); }

bool ScalerPipeService::Start()
{
    server_ = Platform::NamedPipeServer::Create(Lumira::ServiceClient::SessionPipeName(Lumira::ServiceClient::ScalerPipeBaseName),
                                                Platform::PipeMode::Message);
    if (!server_) {
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ScalerPipeService::Stop()
{
    if (server_) {
        server_->Stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

void ScalerPipeService::Serve()
{
    using namespace Lumira::ServiceClient;
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            std::vector<std::uint8_t> record(ScalerRecordSize, 0);
            std::size_t read = 0;
            if (!connection->Read(record, read) || read != ScalerRecordSize || Lumira::GetU32(record, 4) != ScalerRectsRequest) {
                continue;
            }
            const std::uint32_t count = Lumira::GetU32(record, 12);
            if (count > MaxScalerRects) {
                continue;
            }
            std::vector<RECT> rects(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::size_t at = 16 + 16 * i;
                rects[i] = {static_cast<LONG>(Lumira::GetU32(record, at)), static_cast<LONG>(Lumira::GetU32(record, at + 4)),
                            static_cast<LONG>(Lumira::GetU32(record, at + 8)), static_cast<LONG>(Lumira::GetU32(record, at + 12))};
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(rects));
            }
            Lumira::PutU32(record, 8, 1);
            // A client that went away takes its answer with it.
            static_cast<void>(connection->Write(record));
        } catch (...) {
            Platform::LogCaughtException("Display service: a scaler pipe client");
        }
    }
}

std::vector<std::vector<RECT>> ScalerPipeService::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
