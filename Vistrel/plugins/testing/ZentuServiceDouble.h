// The display service's client as the plug-ins that use IZentuService see
// it: every request is logged by name with its values and answered from
// public fields; the two raise operations reach the product's listeners as
// the plug-in itself raises them. Guarded by one lock, for workers.
#pragma once

#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/ZentuAutoPivotEventArgs.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/IProduct.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira::Testing {

// One request: its operation's name, its identifier (or text) and values.
struct ZentuRequest {
    std::string operation;
    std::string text;
    std::vector<std::uint32_t> values;
    // Member-wise comparison lets a test match a logged request as a whole; values compare in
    // order, so {1, 2} differs from {2, 1}.
    bool operator==(const ZentuRequest&) const = default;
};

// Request overrides go through Log, and the ones with output parameters fill them only after Log
// has returned true. The lock covers the request list, not a test's own writes to the public
// fields, so set those before another thread can call in.
class ZentuServiceDouble : public PlugInBase, public IZentuService {
public:
    explicit ZentuServiceDouble(IProduct* owner) : PlugInBase(owner, PluginIds::DisplayService) {}

    // What every request answers.
    bool answer = true;
    // The answer of the two 1001 sub 3 requests: orientation bits and value.
    std::uint32_t orientationBits = 0;
    // GetAutoPivotOrientations hands this back unchanged; QueryAutoPivot looks at the bits alone.
    std::int32_t orientationValue = 0;
    std::string text;

    // Returns a copy taken under the lock, so a test can walk it while workers go on logging.
    std::vector<ZentuRequest> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Drops the log between two phases of a test; the answer fields keep their values.
    void ClearRequests()
    {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    bool SetPcMode(bool computerMode) override { return Log("SetPcMode", {}, {computerMode ? 1u : 0u}); }
    bool StartUacPromptNotify() override { return Log("StartUacPromptNotify", {}, {}); }
    void RaiseUacPrompt() override
    {
        // The event lives on this stack frame, so listeners may use the pointer only until
        // RaiseData returns. The lock is not held here, so a listener can call back into this
        // object without blocking on it.
        const DataEventArgs args{std::string(UacPromptEvent)};
        GetOwner()->RaiseData(PluginIds::DisplayService, &args);
    }
    bool ReportProductPanel(std::string_view identifier, std::uint32_t value) override
    {
        return Log("ReportProductPanel", identifier, {value});
    }
    bool ReportFirstRun(std::uint32_t value) override { return Log("ReportFirstRun", {}, {value}); }
    bool ReportPanelEx(std::string_view identifier, std::uint32_t value, std::uint32_t extra) override
    {
        return Log("ReportPanelEx", identifier, {value, extra});
    }
    bool ReportPanel(std::string_view identifier, std::uint32_t value) override
    {
        return Log("ReportPanel", identifier, {value});
    }
    bool ReportPanelPair(std::string_view identifier, std::uint32_t first, std::uint32_t second) override
    {
        return Log("ReportPanelPair", identifier, {first, second});
    }
    bool QueryAutoPivot(bool& supported) override
    {
        // A refused query is still logged, and the caller's supported flag stays as it was.
        if (!Log("QueryAutoPivot", {}, {})) {
            return false;
        }
        // Only the low four bits count: 0x4 gives true, 0x10 gives false.
        supported = (orientationBits & 0xF) != 0;
        return true;
    }
    bool StartAutoPivotNotify() override { return Log("StartAutoPivotNotify", {}, {}); }
    bool StopAutoPivotNotify() override { return Log("StopAutoPivotNotify", {}, {}); }
    bool GetAutoPivotOrientations(std::int32_t& value, std::vector<std::int32_t>& angles) override
    {
        if (!Log("GetAutoPivotOrientations", {}, {})) {
            return false;
        }
        value = orientationValue;
        // Bit n stands for 90 * n degrees, so bits 0101 append 0 and 180. The angles are added
        // behind whatever the vector already holds; it is not cleared first.
        for (int bit = 0; bit < 4; ++bit) {
            if ((orientationBits >> bit) & 1u) {
                angles.push_back(90 * bit);
            }
        }
        return true;
    }
    void RaiseAutoPivot(std::int32_t value) override
    {
        const ZentuAutoPivotEventArgs args(value);
        GetOwner()->RaiseData(PluginIds::DisplayService, &args);
    }
    bool QueryText(std::string& out) override
    {
        if (!Log("QueryText", {}, {})) {
            return false;
        }
        out = text;
        return true;
    }
    bool CallWithFileLocked(std::string_view folder, std::string_view fileName, std::string_view texts) override
    {
        // A request has a single text field, so the three parts are joined with bars: "a", "b" and
        // "c" are logged as "a|b|c".
        return Log("CallWithFileLocked", std::string(folder) + "|" + std::string(fileName) + "|" + std::string(texts), {});
    }

private:
    // Appends one request and reads the common answer under the same lock. The identifier is
    // copied into a string because the caller's view may not outlive the call.
    bool Log(std::string operation, std::string_view identifier, std::vector<std::uint32_t> values)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({std::move(operation), std::string(identifier), std::move(values)});
        return answer;
    }

    std::mutex mutex_;
    std::vector<ZentuRequest> requests_;
};

} // namespace Lumira::Testing
