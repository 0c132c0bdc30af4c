/*
 * Builds the type description that registration and validation read for this event record, and
 * hands it to the base class. MakeType runs on the first call of StaticType, and later calls
 * return the same object. Each property ties a member to a field id, a lower-case name and a
 * nullable flag.
 */
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"

namespace Norvik::Analytics {

namespace {

DataClassFieldInfo Field(const char* id, const char* name, bool nullable)
{
    // FindVarcharSize reads 64 from this Type, so a value of up to 64 UTF-16 units passes
    // ValidateEventInstance.
    return DataClassFieldInfo{.Id = id, .Name = name, .Type = "varchar(64)", .Nullable = nullable};
}

DataClassType MakeType()
{
    using C = PeakShiftTempDataClasses;
    DataClassType type;
    type.FullName = "Norvik.Analytics.PeakShiftTempDataClasses";
    type.Info = DataClassInfo{.Name = "Norvik Ampora", .Id = "10.42", .Version = "1.0"};
    type.Base = &BaseDataClass::StaticType();
    type.Properties = {
        TextProperty<C>("EventId", &C::EventId, Field("1", "eventid", false)),
        TextProperty<C>("EventCategory", &C::EventCategory, Field("2", "eventcategory", false)),
        TextProperty<C>("EventType", &C::EventType, Field("3", "eventtype", false)),
        TextProperty<C>("EventName", &C::EventName, Field("4", "eventname", false)),
        TextProperty<C>("EventPar1", &C::EventPar1, Field("5", "eventpar1", true)),
        TextProperty<C>("EventPar2", &C::EventPar2, Field("6", "eventpar2", true)),
        TextProperty<C>("EventPar3", &C::EventPar3, Field("7", "eventpar3", true)),
        TextProperty<C>("EventPar4", &C::EventPar4, Field("8", "eventpar4", true)),
        TextProperty<C>("EventPar5", &C::EventPar5, Field("9", "eventpar5", true)),
    };
    return type;
}

} // namespace

const DataClassType& PeakShiftTempDataClasses::StaticType()
{
    static const DataClassType type = MakeType();
    return type;
}

// While the base constructor runs, the virtual Type() does not yet reach this class, so the type
// is passed in.
PeakShiftTempDataClasses::PeakShiftTempDataClasses() : BaseDataClass(StaticType()) {}

} // namespace Norvik::Analytics
