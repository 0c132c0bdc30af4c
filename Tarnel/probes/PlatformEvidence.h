// The evidence the support decision asks for, one question per reader, so the
// decision can be run against the real probes or against a recording of them.
#pragma once

#include "Tarnel/probes/PlatformProbes.h"

namespace Tarnel {

class PlatformEvidence {
public:
    virtual ~PlatformEvidence() = default;
    virtual std::optional<std::u16string> ReadBaseBoardProduct() = 0;
    virtual std::set<std::u16string> CollectMatchingDeviceIds() = 0;
    virtual std::vector<std::u16string> EnumAdapterDeviceIds() = 0;
    virtual bool HasFeatureByteToken() = 0;
    virtual bool IsTestMarkerPresent() = 0;
};

// The probes of this machine.
class ProbedEvidence : public PlatformEvidence {
public:
    std::optional<std::u16string> ReadBaseBoardProduct() override { return Tarnel::ReadBaseBoardProduct(); }
    std::set<std::u16string> CollectMatchingDeviceIds() override { return Tarnel::CollectMatchingDeviceIds(); }
    std::vector<std::u16string> EnumAdapterDeviceIds() override { return Tarnel::EnumAdapterDeviceIds(); }
    bool HasFeatureByteToken() override { return Tarnel::HasFeatureByteToken(); }
    bool IsTestMarkerPresent() override { return Tarnel::IsTestMarkerPresent(); }
};

} // namespace Tarnel
