// Small data classes that show one rule each.
#pragma once

#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik::Analytics::Testing {

// Properties point at these enumerations by address, so they have to live as long as the types
// that use them. Their longest members lie on either side of the limit of 256: 5 becomes
// varchar(8), and 300 is refused.
inline const EnumType ShortEnum{"Tests.ShortEnum", {"One", "Three", "Four"}};    // longest 5
inline const EnumType LongEnum{"Tests.LongEnum", {"A", std::string(300, 'x')}}; // longest 300

// One text field whose Type is given by the test.
class TextRecord : public BaseDataClass {
public:
    // Returns a fresh type on each call, so a test can alter its copy without touching another.
    // Passing nullopt stands for a field that declares no Type or no Name.
    static DataClassType Declare(std::optional<std::string> fieldType, std::optional<std::string> fieldName = "text")
    {
        DataClassType type;
        type.FullName = "Tests.TextRecord";
        type.Info = DataClassInfo{.Name = "Text", .Id = "7.1", .Version = "3.0"};
        // The link to the base is what marks this as a data class; NotADataClass below has none
        // and is refused.
        type.Base = &BaseDataClass::StaticType();
        type.Properties.push_back(TextProperty<TextRecord>(
            "Value", &TextRecord::Value, DataClassFieldInfo{.Id = "1", .Name = fieldName, .Type = fieldType}));
        return type;
    }

    // Keeps a reference, not a copy. The type must be a named object that outlives the record; a
    // temporary would leave the reference dangling.
    explicit TextRecord(const DataClassType& type) : BaseDataClass(type), type_(type) {}
    const DataClassType& Type() const override { return type_; }

    std::optional<std::string> Value;

private:
    const DataClassType& type_;
};

// Fields of every mapped kind, none with a declared Type.
class MixedRecord : public BaseDataClass {
public:
    // The type is built once, on first use, and the reference stays valid for later records.
    static const DataClassType& StaticType()
    {
        static const DataClassType type = [] {
            using C = MixedRecord;
            DataClassType t;
            t.FullName = "Tests.MixedRecord";
            t.Info = DataClassInfo{.Id = "9.9", .Version = "1/2"}; // no Name
            t.Base = &BaseDataClass::StaticType();
            // The list order is the order in a declaration, while an event is sorted by Order:
            // Total -5, Mode 0, then Count and Flag, which share 5 and stay in list order. Big
            // sets no Order and comes last. Undeclared has no field info, so it appears in neither
            // output. Getters widen 32-bit numbers to 64 bits.
            t.Properties = {
                MakeProperty<C>("Count", PropertyType{ValueKind::Int32}, DataClassFieldInfo{.Id = "c", .Order = 5},
                                [](const C& r) -> std::optional<PropertyValue> { return std::int64_t{r.Count}; }),
                MakeProperty<C>("Total", PropertyType{ValueKind::Int64, true}, DataClassFieldInfo{.Id = "t", .Order = -5},
                                [](const C& r) -> std::optional<PropertyValue> {
                                    // No value here makes the event leave the field out; a set
                                    // value such as -7 is written as a number.
                                    if (!r.Total)
                                        return std::nullopt;
                                    return std::int64_t{*r.Total};
                                }),
                MakeProperty<C>("Flag", PropertyType{ValueKind::Boolean}, DataClassFieldInfo{.Id = "f", .Order = 5},
                                [](const C& r) -> std::optional<PropertyValue> { return r.Flag; }),
                MakeProperty<C>("Mode", PropertyType{ValueKind::Enumeration, false, &ShortEnum},
                                DataClassFieldInfo{.Id = "m", .Name = "mode/kind", .Order = 0},
                                [](const C& r) -> std::optional<PropertyValue> { return r.Mode; }),
                MakeProperty<C>("Big", PropertyType{ValueKind::UInt64}, DataClassFieldInfo{.Id = "u"},
                                [](const C&) -> std::optional<PropertyValue> { return std::uint64_t{18446744073709551615u}; }),
                MakeProperty<C>("Undeclared", PropertyType{ValueKind::Int32}, std::nullopt,
                                [](const C&) -> std::optional<PropertyValue> { return std::int64_t{1}; }),
            };
            return t;
        }();
        return type;
    }

    MixedRecord() : BaseDataClass(StaticType()) {}
    const DataClassType& Type() const override { return StaticType(); }

    // These defaults are the values in the expected event texts: -3, no Total, True and "Three".
    // Changing one breaks those tests.
    std::int32_t Count = -3;
    std::optional<std::int64_t> Total;
    bool Flag = true;
    std::string Mode = "Three";
};

// A type that is not a data class.
inline const DataClassType NotADataClass{"Tests.Plain", DataClassInfo{.Name = "Plain"}, nullptr, {}};

} // namespace Norvik::Analytics::Testing
