// The record of the current application session, sent ahead of every batch of
// events as "appsession".
#pragma once

#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik::Analytics::Session {

class AppSession : public BaseDataClass {
public:
    AppSession();

    static const DataClassType& StaticType();
    const DataClassType& Type() const override { return StaticType(); }

    std::optional<std::string> AppName;
    std::optional<std::string> AppVersion;
    std::optional<std::string> SessionId;
    std::int32_t SessionDuration = 0;
    std::optional<std::string> UserId;
    std::optional<std::string> OperatingSystem;
    std::optional<std::string> TestFlag;
    std::optional<std::string> Initiated;
};

} // namespace Norvik::Analytics::Session
