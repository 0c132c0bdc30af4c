/*
 * Sends DDC/CI commands to one display through the shared driver and keeps the table of codes its
 * monitor supports. Each VCP command goes through Command, which waits out the settle time of the
 * previous one, takes a use of the driver, runs the exchange and records the next settle time.
 * ParseCapabilities fills the table from the stored string or else from the monitor. The mutex
 * guards the table and the model, while the driver's use count is what pairs Initialize with
 * Uninitialize.
 */
#include "Vistrel/plugins/ddc/DdcChannel.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/plugins/ddc/ISdkAPI.h"

#include "Vistrel/display/DdcTiming.h"
#include "Platform/core/Clock.h"


#include <algorithm>
#include <limits>

namespace Lumira {

namespace {

std::uint32_t Now() { return Platform::GetClock().TickCount32(); }
using DdcTiming::Wait;

} // namespace

// During construction virtual calls stay in this class, so overrides in a derived channel, such as
// its retries or settle times, do not take part in this first ParseCapabilities.
DdcChannel::DdcChannel(IProduct* product, std::uint32_t display) : product_(product), display_(display)
{
    lastCommand_ = Now();
    ParseCapabilities();
}

bool DdcChannel::Acquire()
{
    // Only the step from 0 to 1 users initialises the driver. A true answer must be paired with
    // one Release; after false the use is already given back.
    if (DriverUserCount().fetch_add(1) + 1 != 1) {
        return true;
    }
    ISdkAPI* driver = GetSharedDriver();
    if (driver != nullptr && driver->Initialize()) {
        return true;
    }
    // A use that could not start is given back, so the next first user initialises the driver.
    DriverUserCount().fetch_sub(1);
    return false;
}

bool DdcChannel::Release()
{
    if (DriverUserCount().fetch_sub(1) == 1) {
        if (ISdkAPI* driver = GetSharedDriver()) {
            static_cast<void>(driver->Uninitialize()); // nothing is left to do when it fails
        }
    }
    return true;
}

void DdcChannel::Finish(std::int32_t settle)
{
    settle_ = settle;
    lastCommand_ = Now();
}

// The settle time is recorded even when the driver was missing or the exchange failed, so a
// repeated command keeps its distance as well.
bool DdcChannel::Command(std::int32_t settleAfter, const std::function<bool(ISdkAPI&)>& exchange)
{
    WaitSettle();
    bool done = false;
    if (Acquire()) {
        if (ISdkAPI* driver = GetSharedDriver()) {
            done = exchange(*driver);
        }
        Release();
    }
    Finish(settleAfter);
    return done;
}

bool DdcChannel::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    // Only the low 16 bits of the value are sent: 0x10005 goes out as 5.
    return Command(GetSettleTime(code, true, value),
                   [&](ISdkAPI& driver) { return driver.SetVCP(display_, code, value & 0xFFFF); });
}

bool DdcChannel::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum, std::int32_t& current)
{
    // Cleared first, so a command that never reaches the driver leaves zeros rather than the
    // caller's old values.
    minimum = 0;
    maximum = 0;
    current = 0;
    return Command(GetSettleTime(code, false, 0),
                   [&](ISdkAPI& driver) { return driver.GetVCP(display_, code, minimum, maximum, current); });
}

bool DdcChannel::GetVCPFeatures(std::intptr_t first, std::intptr_t second)
{
    return Command(DdcTiming::kChannelSettleMs,
                   [&](ISdkAPI& driver) { return driver.GetVCPs(display_, first, second); });
}

bool DdcChannel::SetVCPFeatures(std::intptr_t first, std::intptr_t second)
{
    return Command(DdcTiming::kChannelSettleMs,
                   [&](ISdkAPI& driver) { return driver.SetVCPs(display_, first, second); });
}

bool DdcChannel::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    if (!supported_) {
        return false;
    }
    // The lock keeps a concurrent ParseCapabilities from changing the table between the lookup and
    // the copy of its values.
    std::lock_guard lock(mutex_);
    const auto found = table_.find(code);
    if (found == table_.end()) {
        return false;
    }
    if (values != nullptr) {
        *values = found->second.values;
    }
    return found->second.readable;
}

bool DdcChannel::IsValueSupported(std::int32_t code, std::int32_t value)
{
    std::vector<std::int32_t> values;
    // With values 5, 8 and 11 listed, 8 is supported and 7 is not. A code listed without values
    // supports none here. The lookup is virtual, so an override's extra values count too.
    return GetSupportedValues(code, &values) && std::find(values.begin(), values.end(), value) != values.end();
}

// Also restarts the clock, so the time runs from this call and not from the last command.
void DdcChannel::SetSettleTime(std::int32_t milliseconds) { Finish(milliseconds); }

void DdcChannel::WaitSettle()
{
    // A negative settle time asks for polling instead of a pause. It stays set here until Finish
    // replaces it at the end of the command.
    if (settle_ < 0) {
        WaitUntilResponsive(settle_);
        return;
    }
    if (settle_ == 0) {
        return;
    }
    // The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms,
    // so a settle time of 50 leaves 18 to wait.
    const auto difference = static_cast<std::int32_t>(Now() - lastCommand_);
    // Two ticks 2^31 apart cannot be ordered: wait the whole time.
    const std::int64_t elapsed = difference == std::numeric_limits<std::int32_t>::min()
                                     ? 0
                                     : (difference < 0 ? -static_cast<std::int64_t>(difference) : difference);
    if (elapsed < settle_) {
        Wait(settle_ - elapsed);
    }
    lastCommand_ = Now();
    settle_ = 0;
}

std::string DdcChannel::GetModel() const
{
    std::lock_guard lock(mutex_);
    return model_;
}

std::int32_t DdcChannel::GetSettleTime(std::int32_t code, bool isWrite, std::int32_t)
{
    if (isWrite && (code == VcpCode::RestoreFactoryDefaults || code == VcpCode::RestoreColorDefaults ||
                    code == VcpCode::AutoSetup || code == VcpCode::InputSource)) {
        return DdcTiming::kPollFirstSettle;
    }
    return DdcTiming::kChannelSettleMs;
}

// Talks to the driver directly. GetVCPFeature would go through Command and WaitSettle, find the
// settle time still negative and come back here without end.
void DdcChannel::WaitUntilResponsive(std::int32_t)
{
    if (!Acquire()) {
        return;
    }
    ISdkAPI* driver = GetSharedDriver();
    std::int32_t current = 0;
    for (int poll = 0; poll < DdcTiming::kResponsivePolls && driver != nullptr; ++poll) {
        if (poll > 0 && IsDdcVersion(current)) {
            break;
        }
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        current = 0;
        // A read that fails leaves 0, which is no VCP version.
        static_cast<void>(driver->GetVCP(display_, VcpCode::VcpVersion, minimum, maximum, current));
        // The pause follows a good answer too, so the monitor gets one more gap before the next
        // command.
        Wait(DdcTiming::kResponsivePollMs);
    }
    Release();
}

bool DdcChannel::RecheckDdcSupport()
{
    const auto attempt = [this] {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        // A successful read is not enough: the value must also be a DDC version.
        return GetVCPFeature(VcpCode::VcpVersion, minimum, maximum, current) && IsDdcVersion(current);
    };
    for (int tries = 0; tries < DdcTiming::kRecheckTries; ++tries) {
        if (attempt()) {
            return true;
        }
        Wait(DdcTiming::kRecheckGapMs);
        DebugPrintW("re-check DDC support.\n");
    }
    DebugPrintW("re-start driver, then re-check DDC support.\n");
    // When all regular tries have failed, the driver enumerates its displays again and one last
    // attempt decides.
    if (ISdkAPI* driver = GetSharedDriver()) {
        static_cast<void>(driver->Reenumerate()); // the last try tells whether the monitor came back
    }
    Wait(DdcTiming::kRecheckGapMs);
    return attempt();
}

std::string DdcChannel::CapabilityKey() const
{
    auto* displays = PluginAs<IDisplay>(product_, PluginIds::Displays);
    DisplayInfo record;
    if (displays == nullptr || !displays->GetDisplayInfo(display_, record)) {
        return "unknown display";
    }
    std::string uid;
    displays->GetDisplayUid(record, uid);
    // The input is part of the key, so each input of a monitor keeps its own string: uid "A1" on
    // input 15 gives "A1-15".
    const std::string key = uid + "-" + std::to_string(record.videoInput);
    return key.empty() ? "unknown display" : key;
}

// Parses before taking the lock and merges into the table. A text without a model leaves the
// earlier name in place.
void DdcChannel::StoreCapabilities(const std::string& text)
{
    CapabilityList list = ParseCapabilityList(text);
    std::lock_guard lock(mutex_);
    for (auto& [code, entry] : list.codes) {
        table_[code] = std::move(entry);
    }
    if (list.model) {
        model_ = std::move(*list.model);
    }
}

void DdcChannel::ParseCapabilities()
{
    supported_ = RecheckDdcSupport();
    {
        // Locked only for the clearing. StoreCapabilities takes the same non-recursive mutex, so
        // holding it further would deadlock.
        std::lock_guard lock(mutex_);
        table_.clear();
    }
    if (supported_) {
        auto* storage = dynamic_cast<IStorage*>(product_);
        std::string text;
        // A stored string that is not empty spares the slow request to the monitor.
        if (storage != nullptr && storage->GetString(IStorage::UserHive, "capstring", text, CapabilityKey()) &&
            !text.empty()) {
            StoreCapabilities(text);
        } else {
            Wait(DdcTiming::kCapabilityGapMs);
            ISdkAPI* driver = GetSharedDriver();
            if (driver != nullptr) {
                // The requests answer for themselves; this initialisation is outside the users' count.
                static_cast<void>(driver->Initialize());
                for (int attempt = 0; attempt < DdcTiming::kCapabilityRequests; ++attempt) {
                    if (attempt > 0) {
                        Wait(DdcTiming::kCapabilityGapMs);
                    }
                    // Each attempt starts empty, so nothing from a failed request gets into the
                    // text that is parsed and stored.
                    text.clear();
                    if (driver->GetCapabilities(display_, text)) {
                        StoreCapabilities(text);
                        if (storage != nullptr) {
                            storage->SetString(IStorage::UserHive, "capstring", text, CapabilityKey());
                        }
                        break;
                    }
                }
                static_cast<void>(driver->Uninitialize()); // nothing is left to do when it fails
            }
        }
    }
    std::lock_guard lock(mutex_);
    // A monitor that answers the version but yields no codes counts as unsupported.
    if (table_.empty()) {
        supported_ = false;
    }
}

} // namespace Lumira
