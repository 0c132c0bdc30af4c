// The user's privacy consent as the service keeps it: one record that both
// analytics routes read and write. Thread-safe.
#pragma once

#include "Simulators/service/ReplyEnvelope.h"

#include <mutex>
#include <string>

namespace Simulators::Service {

class ConsentRecord {
public:
    // A complete record: all four permissions "Unknown", not managed, the three
    // required documents and storage, transfer out of the country needing consent.
    static Json Default();

    ConsentRecord() : record_(Default()) {}

    Json Record() const;
    std::string Text() const;
    // Tests build a record of any shape, a fault included.
    void Replace(Json record);
    void SetManaged(bool managed);

    // {"privacyurl","warrantyurl","telemetryurl"[,"storageurl"]} from the record's
    // "privacy_documents"; {} when the record has none.
    Json Documents() const;

    enum class Write { Stored, Malformed, Managed };
    // `permissions` must be an object whose present permission members are strings;
    // the four known ones replace the record's, and `source` (when not empty) its
    // "consent_source". A managed record refuses every write.
    Write SetPermissions(const Json& permissions, const std::string& source);

private:
    mutable std::mutex mutex_;
    Json record_;
};

} // namespace Simulators::Service
