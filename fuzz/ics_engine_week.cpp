// The charging engine's "-enable" reply, which the pipe's server writes: read
// into both firmware weeks, or refused with the conversion's own errors.
#include "Norvik.AmporaBackgroundTask/Helpers/JsonDataConversion.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <nlohmann/json.hpp>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    static const bool settings = [] {
        Platform::ApplicationData::LocalSettings().Insert("ICS_Supported", std::string("true"));
        Platform::ApplicationData::LocalSettings().Insert("IHS_Supported", std::string("true"));
        return true;
    }();
    (void)settings;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    try {
        const Norvik::AmporaBackgroundTask::Helpers::JsonDataConversion conversion(reply);
    } catch (const Norvik::AmporaBackgroundTask::Helpers::JsonConversionError&) {
    } catch (const nlohmann::json::parse_error&) {
    } catch (const nlohmann::json::out_of_range&) {
        // the reader's own refusal of a number too large to hold
    }
    return 0;
}
