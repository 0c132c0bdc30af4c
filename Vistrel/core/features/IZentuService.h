// The display-service client's report of the first run (PluginIds::DisplayService).
#pragma once

namespace Lumira {

class IZentuService {
public:
    virtual ~IZentuService() = default;

    // Whether display 0's adapter is one of the product's own; the answer may
    // be false without anything sent.
    virtual bool ReportFirstRun(bool productDisplay) = 0;
};

} // namespace Lumira
