// The analytics side of the service: one consent record behind both routes,
// what the routes took in, and their knobs.
#pragma once

#include "Simulators/service/AnalyticsInbox.h"
#include "Simulators/service/AnalyticsKnobs.h"
#include "Simulators/service/ConsentRecord.h"

namespace Simulators::Service {

class AnalyticsPeer {
public:
    ConsentRecord& Consent() { return consent_; }
    AnalyticsInbox& Inbox() { return inbox_; }
    AnalyticsKnobs& Knobs() { return knobs_; }

private:
    ConsentRecord consent_;
    AnalyticsInbox inbox_;
    AnalyticsKnobs knobs_;
};

} // namespace Simulators::Service
