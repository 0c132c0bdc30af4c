/*
 * Keeps the consent as one JSON document behind a mutex and hands out copies or serialized text,
 * so no caller holds a reference into it. Replace accepts any JSON value, which is why methods
 * that look up members first test for an object. SetPermissions is the guarded write: it
 * validates, checks the managed flag, merges, then recomputes the summary flag.
 */
#include "Simulators/service/ConsentRecord.h"

#include "Platform/json/JsonRead.h"

#include <array>

namespace Simulators::Service {

namespace {

// SetPermissions reads only these keys from a request, so other members are dropped without an
// error.
constexpr std::array<const char*, 4> kPermissions = {"marketing", "support", "product_enhancement",
                                                     "transfer_out_of_country"};

} // namespace

Json ConsentRecord::Default()
{
    return Json::parse(R"({
        "processing_permissions": {"marketing": "Unknown", "support": "Unknown",
                                   "product_enhancement": "Unknown", "transfer_out_of_country": "Unknown"},
        "managed": false,
        "consent_id": "5b8f0c1e-3d2a-4c6b-9e7f-0a1b2c3d4e5f",
        "consent_source": "",
        "country_code": "US",
        "device_serial_number": "NV0SIM001",
        "privacy_documents": {
            "privacyurl": "https://www.norvik.example/privacy", "privacyver": "3.0",
            "telemetryurl": "https://www.norvik.example/telemetry", "telemetryver": "2.1",
            "warrantyurl": "https://www.norvik.example/warranty", "warrantyver": "1.4",
            "storageurl": "https://www.norvik.example/storage", "storagever": "1.0"},
        "process_data": true,
        "tenant": "Norvik",
        "timestamp": "20240302T140500Z",
        "processing_is_possible": true,
        "processing_permission_is_unknown": true,
        "storage_requirement": {"transfer_out_of_country_allowed": true,
                                "transfer_out_of_country_consent_required": true,
                                "in_country_storage_required": false, "in_country_storage_available": false},
        "permission_required": {"marketing": true, "support": true, "product_enhancement": true}
    })");
}

Json ConsentRecord::Record() const
{
    std::lock_guard lock(mutex_);
    return record_;
}

std::string ConsentRecord::Text() const
{
    std::lock_guard lock(mutex_);
    return record_.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ConsentRecord::Replace(Json record)
{
    std::lock_guard lock(mutex_);
    record_ = std::move(record);
}

void ConsentRecord::SetManaged(bool managed)
{
    std::lock_guard lock(mutex_);
    // Indexing an array or scalar by key throws, so a record of another shape is discarded here
    // and starts again as {}.
    if (!record_.is_object())
        record_ = Json::object();
    record_["managed"] = managed;
}

Json ConsentRecord::Documents() const
{
    std::lock_guard lock(mutex_);
    Json documents = Json::object();
    if (!record_.is_object())
        return documents;
    auto source = record_.find("privacy_documents");
    if (source == record_.end() || !source->is_object())
        return documents;
    // Only the addresses are copied, not the version members beside them, and a missing one is
    // left out.
    for (const char* key : {"privacyurl", "warrantyurl", "telemetryurl", "storageurl"}) {
        if (auto it = source->find(key); it != source->end())
            documents[key] = *it;
    }
    return documents;
}

ConsentRecord::Write ConsentRecord::SetPermissions(const Json& permissions, const std::string& source)
{
    if (!permissions.is_object())
        return Write::Malformed;
    // The known members are all checked before anything is written, so one bad value cannot leave
    // a half-applied request. It also makes a malformed write to a managed record return
    // Malformed, not Managed.
    for (const char* key : kPermissions) {
        if (auto it = permissions.find(key); it != permissions.end() && !it->is_string())
            return Write::Malformed;
    }
    std::lock_guard lock(mutex_);
    if (!record_.is_object())
        record_ = Json::object();
    if (Platform::JsonMemberAs<bool>(record_, "managed") == true)
        return Write::Managed;
    // A missing member comes back from operator[] as null and then becomes {}.
    auto& stored = record_["processing_permissions"];
    if (!stored.is_object())
        stored = Json::object();
    bool unknown = false;
    for (const char* key : kPermissions) {
        if (auto it = permissions.find(key); it != permissions.end())
            stored[key] = *it;
        // Tests the merged value, not the request: from the default record, a write that sets only
        // marketing to another string still leaves three "Unknown", so the flag stays true. A
        // permission absent from both does not count.
        if (auto it = stored.find(key); it != stored.end() && *it == "Unknown")
            unknown = true;
    }
    record_["processing_permission_is_unknown"] = unknown;
    if (!source.empty())
        record_["consent_source"] = source;
    return Write::Stored;
}

} // namespace Simulators::Service
