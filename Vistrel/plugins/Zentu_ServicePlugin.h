// The display-service client of the all-in-one line (plug-in 13): machine
// registry texts through the service, and the first-run report.
#pragma once

#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class Zentu_ServicePlugin : public PlugInBase, public IZentuService, public ILumiraService {
public:
    static constexpr PluginID Id = 13;
    static constexpr std::uint32_t WriteMachineTextRequest = 12;

    explicit Zentu_ServicePlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
    // The per-user pipe this needs is not served here, so nothing is sent.
    bool ReportFirstRun(bool productDisplay) override;
    // Request 12: the key (at most 299 bytes), name and value (at most 99 each);
    // a text that does not fit is refused rather than cut into another key, and
    // so is a key outside the application's own machine key.
    bool SendTexts3(std::string_view key, std::string_view name, std::string_view value) override;
    bool SendScalerRects(std::span<const RECT> rects) override;
    bool SendValues15(std::uint32_t first, std::uint32_t second) override;
    bool QueryPair25(std::uint32_t& first, std::uint32_t& second) override;
};

} // namespace Lumira
