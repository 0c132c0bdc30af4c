// One display's DDC/CI link over the shared driver: a settle time between
// commands so a slow monitor is never addressed too early (after a reset or an
// input switch the next command first polls the monitor until it answers), the
// control codes its capability string lists, kept in the registry per uid and
// input so later starts need not ask the monitor, and whether it speaks DDC/CI.
// Constructing a channel talks to the monitor on the constructing thread.
#pragma once

#include "Vistrel/plugins/ddc/CapabilityList.h"
#include "Vistrel/plugins/ddc/IDdcChannel.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace Lumira {

class IProduct;
class ISdkAPI;

class DdcChannel : public IDdcChannel {
public:
    // The product gives the displays plug-in and the storage for the capability string.
    DdcChannel(IProduct* product, std::uint32_t display);
    ~DdcChannel() override = default;

    [[nodiscard]] bool Acquire() override;
    bool Release() override;
    [[nodiscard]] bool SetVCPFeature(std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current) override;
    [[nodiscard]] bool GetVCPFeatures(std::intptr_t first, std::intptr_t second) override;
    [[nodiscard]] bool SetVCPFeatures(std::intptr_t first, std::intptr_t second) override;
    [[nodiscard]] bool GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values) override;
    [[nodiscard]] bool IsValueSupported(std::int32_t code, std::int32_t value) override;
    void SetSettleTime(std::int32_t milliseconds) override;
    void WaitSettle() override;
    std::uint32_t GetDisplayId() const override { return display_; }
    std::string GetModel() const override;

    bool IsSupported() const { return supported_.load(); }
    // The registry sub-key of the cached capability string: "<uid>-<digital interface>".
    std::string CapabilityKey() const;

    // Decides support and reads the capability table again (the cached string
    // first); the owner calls it when a monitor may have come back.
    virtual void ParseCapabilities();

protected:
    [[nodiscard]] virtual bool RecheckDdcSupport();
    // Poll first after a write of a reset, colour reset, auto setup or input select; the channel settle otherwise.
    virtual std::int32_t GetSettleTime(std::int32_t code, bool isWrite, std::int32_t value);
    // Polls the VCP version until the monitor answers; `settle` is the negative settle time that asked for it.
    virtual void WaitUntilResponsive(std::int32_t settle);

private:
    void StoreCapabilities(const std::string& text);
    // One command: the settle time waited out, `exchange` with a use of the
    // driver, then `settleAfter` kept for the next command; the exchange's answer.
    bool Command(std::int32_t settleAfter, const std::function<bool(ISdkAPI&)>& exchange);
    void Finish(std::int32_t settle);

    IProduct* product_;
    const std::uint32_t display_;
    std::uint32_t lastCommand_ = 0;
    std::int32_t settle_ = 0;
    // Read by other threads' queries while the owner re-checks a monitor.
    std::atomic<bool> supported_{false};
    mutable std::mutex mutex_;
    std::string model_;
    std::map<std::int32_t, CapabilityEntry> table_;
};

} // namespace Lumira
