// A monitor driver for the channel and DDC plug-in tests: its monitors answer
// the version read with the queued values (the last one for ever), other
// codes with their set values (else 40 of 0xFFFF), and every call is
// recorded with its time. Switched off, nothing answers.
#pragma once

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/ddc/ISdkAPI.h"

#include "Platform/core/Clock.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Lumira::Testing {

class RecordingDriver : public ISdkAPI {
public:
    struct Call {
        char kind; // 'g' read, 's' write, 'c' capabilities
        std::int32_t code;
        std::uint64_t at;
        std::int32_t value = 0;
        std::uint32_t display = 0;
    };
    struct Value {
        std::int32_t maximum;
        std::int32_t current;
    };

    std::deque<std::int32_t> versions{0x0201};
    std::string capabilities = "model(XYZ)vcp(10 12 DF)";
    // Per display when set, else `capabilities`.
    std::map<std::uint32_t, std::string> capabilitiesOf;
    std::map<std::int32_t, Value> values;
    bool capabilitiesFail = false;
    bool unplugged = false;
    // Displays whose monitor answers nothing.
    std::set<std::uint32_t> silent;
    // This many writes, or reads of codes other than the version, fail from now on.
    int failingWrites = 0;
    int failingReads = 0;
    std::uint32_t kind = 3;
    std::vector<Call> calls;
    int reenumerations = 0;

    bool Initialize() override { return true; }
    bool Uninitialize() override { return true; }
    bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value) override
    {
        std::lock_guard lock(mutex_);
        Record('s', code, value, display);
        if (unplugged || silent.count(display) != 0 || failingWrites > 0) {
            failingWrites -= failingWrites > 0 ? 1 : 0;
            return false;
        }
        if (code != VcpCode::VcpVersion) {
            values[code].current = value;
        }
        return true;
    }
    bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& current) override
    {
        std::lock_guard lock(mutex_);
        Record('g', code, 0, display);
        minimum = 0;
        if (unplugged || silent.count(display) != 0) {
            maximum = current = 0;
            return false;
        }
        if (code == VcpCode::VcpVersion) {
            maximum = 0xFFFF;
            current = versions.front();
            if (versions.size() > 1) {
                versions.pop_front();
            }
            return current != 0;
        }
        if (failingReads > 0) {
            --failingReads;
            maximum = current = 0;
            return false;
        }
        const auto found = values.find(code);
        maximum = found != values.end() ? found->second.maximum : 0xFFFF;
        current = found != values.end() ? found->second.current : 40;
        return true;
    }
    bool GetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    bool SetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    bool GetCapabilities(std::uint32_t display, std::string& text) override
    {
        std::lock_guard lock(mutex_);
        Record('c', 0, 0, display);
        const auto found = capabilitiesOf.find(display);
        text = found != capabilitiesOf.end() ? found->second : capabilities;
        return !capabilitiesFail && !unplugged && silent.count(display) == 0;
    }
    bool GetDriverInfo(std::uint32_t, SdkDriverInfo& info) override
    {
        info.name = "Vista API";
        info.kind = kind;
        return true;
    }
    bool Reenumerate() override
    {
        std::lock_guard lock(mutex_);
        ++reenumerations;
        return true;
    }
    bool HasMonitors() override { return true; }

    std::uint64_t Now() const { return Platform::GetClock().TickCount64(); }
    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        calls.clear();
    }
    // The codes of the calls of one kind, in order.
    std::vector<std::int32_t> Codes(char kind)
    {
        std::vector<std::int32_t> codes;
        for (const auto& call : Calls()) {
            if (call.kind == kind) {
                codes.push_back(call.code);
            }
        }
        return codes;
    }

private:
    void Record(char kind, std::int32_t code, std::int32_t value, std::uint32_t display)
    {
        calls.push_back({kind, code, Now(), value, display});
    }

    std::mutex mutex_;
};

} // namespace Lumira::Testing
