// What the analytics peer took in over both routes, for tests to read back.
// Thread-safe.
#pragma once

#include "Simulators/service/ReplyEnvelope.h"

#include <mutex>
#include <string>
#include <vector>

namespace Simulators::Service {

struct ReceivedDataClass {
    std::string appName; // empty on the service route, which carries none
    std::string name;
    std::string id;
    std::string version;     // client route only
    Json fields = Json::array(); // client route only
};

class AnalyticsInbox {
public:
    void AddConnect(const std::string& appName);
    void AddSession(const Json& appSession);
    void AddDataClass(ReceivedDataClass dataClass);
    // One collect: the client route's envelope or the service route's event text.
    void AddCollect(const Json& message);
    void AddSend();

    std::vector<std::string> Connects() const;
    std::vector<Json> Sessions() const; // "app_session" objects of the service route
    std::vector<ReceivedDataClass> DataClasses() const;
    std::vector<Json> Collects() const;
    int Sends() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> connects_;
    std::vector<Json> sessions_;
    std::vector<ReceivedDataClass> dataClasses_;
    std::vector<Json> collects_;
    int sends_ = 0;
};

} // namespace Simulators::Service
