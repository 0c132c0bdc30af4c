// One week of the charging engine's reply: each day's value as parsed JSON.
#pragma once

#include <nlohmann/json.hpp>

namespace Norvik::AmporaBackgroundTask::Helpers {

struct JsonData {
    nlohmann::json Sunday;
    nlohmann::json Monday;
    nlohmann::json Tuesday;
    nlohmann::json Wednesday;
    nlohmann::json Thursday;
    nlohmann::json Friday;
    nlohmann::json Saturday;
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
