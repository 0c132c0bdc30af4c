/*
 * Reads a bound value as text, empty when it holds no scalar, and raises the error one-way
 * converters answer ConvertBack with.
 */
#include "Platform/xaml/ValueConverter.h"

#include "Platform/winrt/HResultError.h"

namespace Platform::Xaml {

void ThrowConverterNotImplemented()
{
    throw HResultError(E_NOTIMPL, "The method or operation is not implemented.");
}

std::string BoundText(const BoundValue& value)
{
    if (auto scalar = ScalarOf(value))
        return PropertyText(*scalar);
    return {};
}

} // namespace Platform::Xaml
