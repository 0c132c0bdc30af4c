/*
 * Describes the session record to the data-class serializer: a type description lists the texts
 * and the duration with the ids they are written under. It is built once, on first use, and the
 * constructor passes it to the base class.
 */
#include "Norvik.Analytics/Session/AppSession.h"

namespace Norvik::Analytics::Session {

namespace {

DataClassType MakeType()
{
    using C = AppSession;
    DataClassType type;
    type.FullName = "Norvik.Analytics.Session.AppSession";
    type.Info = DataClassInfo{.Version = "2.0"};
    type.Base = &BaseDataClass::StaticType();
    // The ids become JSON keys, so SessionId is written as "3"; changing one changes the message.
    type.Properties = {
        TextProperty<C>("AppName", &C::AppName, DataClassFieldInfo{.Id = "1"}),
        TextProperty<C>("AppVersion", &C::AppVersion, DataClassFieldInfo{.Id = "2"}),
        TextProperty<C>("SessionId", &C::SessionId, DataClassFieldInfo{.Id = "3"}),
        MakeProperty<C>("SessionDuration", PropertyType{ValueKind::Int32}, DataClassFieldInfo{.Id = "4"},
                        [](const C& session) -> std::optional<PropertyValue> {
                            // Widened to 64 bits for PropertyValue, though the declared kind stays
                            // Int32.
                            return std::int64_t{session.SessionDuration};
                        }),
        TextProperty<C>("UserId", &C::UserId, DataClassFieldInfo{.Id = "5"}),
        TextProperty<C>("OperatingSystem", &C::OperatingSystem, DataClassFieldInfo{.Id = "6"}),
        TextProperty<C>("TestFlag", &C::TestFlag, DataClassFieldInfo{.Id = "7"}),
        TextProperty<C>("Initiated", &C::Initiated, DataClassFieldInfo{.Id = "8"}),
    };
    return type;
}

} // namespace

const DataClassType& AppSession::StaticType()
{
    // A function-local static gives one stable address and avoids depending on the initialization
    // order of other files.
    static const DataClassType type = MakeType();
    return type;
}

AppSession::AppSession() : BaseDataClass(StaticType()) {}

} // namespace Norvik::Analytics::Session
