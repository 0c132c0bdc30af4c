/*
 * Takes scaler requests from one client at a time on a thread of its own, keeps the rectangles of
 * each valid record and sends the same record back with its status set. A record of the wrong
 * size, code or count gets no answer. Serve adds to the kept requests and Requests copies them,
 * both under mutex_.
 */
#include "Simulators/display_service/ScalerPipeService.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ScalerPipeRecord.h"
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
    // Stopping the server makes Accept return nothing, which ends Serve; the server is freed only
    // after the join because Serve still uses it. Without a Start, or when called twice, this does
    // nothing.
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
    namespace Scaler = Lumira::ScalerPipe;
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            std::vector<std::uint8_t> bytes(Scaler::RecordSize, 0);
            std::size_t read = 0;
            Lumira::PipeRecord record(bytes);
            if (!connection->Read(bytes, read) || read != Scaler::RecordSize || record.Code() != Scaler::RectsRequest) {
                continue;
            }
            const std::uint32_t count = record.Get(Scaler::RectCount);
            // The count comes from the client, so it is bounded before it sizes the vector and
            // indexes the record's rectangle slots.
            if (count > Scaler::Rects.count) {
                continue;
            }
            std::vector<RECT> rects(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                rects[i] = record.Get(Scaler::Rects[i]);
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(rects));
            }
            record.SetStatus(1);
            // A client that went away takes its answer with it.
            static_cast<void>(connection->Write(bytes));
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
