// A value converter (IValueConverter): a binding with a converter passes the
// source's value through Convert on its way to the target, and a two-way
// binding passes the target's value through ConvertBack on its way back.
// Markup makes converters as page resources (`<local:X x:Key="K"/>`, the
// classes the page names in its ConverterTypes) and binds through them with
// `{Binding P, Converter={StaticResource K}, ConverterParameter=Text}`.
// A converter that converts one way only raises E_NOTIMPL from ConvertBack
// (ThrowConverterNotImplemented); a binding calls ConvertBack only in
// two-way mode, so the error reaches whoever changed the target.
#pragma once

#include "Platform/xaml/BoundValue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::Xaml {

class IValueConverter {
public:
    virtual ~IValueConverter() = default;
    // `targetType` is the target property's name; `parameter` the markup's
    // ConverterParameter (nothing without one); `language` the current culture's name.
    virtual BoundValue Convert(const BoundValue& value, std::string_view targetType, const BoundValue& parameter,
                               std::string_view language) const = 0;
    virtual BoundValue ConvertBack(const BoundValue& value, std::string_view targetType,
                                   const BoundValue& parameter, std::string_view language) const = 0;
};

// HResultError(E_NOTIMPL), the one-way converters' answer to ConvertBack.
[[noreturn]] void ThrowConverterNotImplemented();

// A converter that converts one way only.
class OneWayConverter : public IValueConverter {
public:
    BoundValue ConvertBack(const BoundValue&, std::string_view, const BoundValue&, std::string_view) const override
    {
        ThrowConverterNotImplemented();
    }
};

// A converter whose way back gives nothing: the source keeps its value.
class ForwardOnlyConverter : public IValueConverter {
public:
    BoundValue ConvertBack(const BoundValue&, std::string_view, const BoundValue&, std::string_view) const override
    {
        return {};
    }
};

// The text a bound value reads as (a number in its shortest form, a switch as
// "True"/"False"); the empty text for nothing, an object or a list.
std::string BoundText(const BoundValue& value);

using ConverterFactory = std::function<std::shared_ptr<const IValueConverter>()>;
// By the markup's name of the class, with or without its prefix.
using ConverterTypes = std::map<std::string, ConverterFactory, std::less<>>;

template <class C>
ConverterFactory MakeConverter()
{
    return [] { return std::shared_ptr<const IValueConverter>(std::make_shared<const C>()); };
}

} // namespace Platform::Xaml
