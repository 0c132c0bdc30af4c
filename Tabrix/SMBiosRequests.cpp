/*
 * Turns each read into one command to the system service and the JSON reply into a typed list.
 * RequestText builds the message, Exchange sends it and parses the answer, ForEachMember walks the
 * numbered members of "result", and a converter or decoder makes each element. Raw data differs at
 * both ends, with a fixed message and a "result" that is itself the Base64 text. Elements gather
 * in a local vector that becomes a list only at the end, so a failure midway returns no partial
 * list.
 */
#include "Tabrix/SMBiosRequests.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/Json.h"
#include "Tabrix/Base64Decode.h"
#include "Tabrix/OutsideFactories.h"
#include "Tabrix/SMBiosServiceNames.h"
#include "Tabrix/TabrixObjects.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Tabrix::SMBiosRequests {

namespace {

using Platform::HResultError;
using Platform::WinRT::JsonObject;
using Platform::WinRT::JsonValue;
using Platform::WinRT::MakeVectorView;

// The reply object, or nothing when the service gave no usable reply.
std::optional<JsonObject> Exchange(SMBiosCommand command, const std::u16string& message)
{
    auto rpcClient = OutsideRpcClientStatics();
    std::u16string reply;
    const std::int32_t status = rpcClient->ExecuteCommandWithEndpoint(
        std::u16string(SysInfoEndpoint), std::u16string(SMBiosServiceModule), static_cast<std::uint32_t>(command),
        message, reply);
    // The status is tested first, so a reply that comes with a failed status is dropped unread,
    // even if it is valid JSON.
    if (status != ServiceSuccess)
        return std::nullopt;
    JsonObject object;
    if (!JsonObject::TryParse(Platform::Utf16ToUtf8(reply), object))
        return std::nullopt;
    return object;
}

std::u16string RequestText(std::int32_t type, std::optional<std::int32_t> index)
{
    JsonObject request;
    request.SetNamedValue(TypeMember, JsonValue::CreateNumberValue(type));
    // ReadType passes no index, and the member is then left out entirely rather than sent as 0.
    if (index)
        request.SetNamedValue(IndexMember, JsonValue::CreateNumberValue(*index));
    return Platform::Utf8ToUtf16(request.Stringify());
}

[[noreturn]] void ThrowOutOfRange(double value)
{
    throw HResultError(E_FAIL, "The value " + std::to_string(value) + " is out of range.");
}

std::vector<std::uint8_t> Decode(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    if (!Base64Decode(text, bytes))
        throw HResultError(E_INVALIDARG, std::string(Base64DecodeFailedMessage));
    return bytes;
}

// "instance" truncated toward zero; below 1 means no members.
std::int64_t MemberCount(const JsonObject& result)
{
    const double instance = result.GetNamedNumber(InstanceMember);
    // NaN needs its own test because it compares false with everything and would otherwise reach
    // the integer cast below, which is undefined for it. An "instance" of 2.9 gives 2 members; 0.5
    // or -3 gives none.
    if (std::isnan(instance) || instance >= 2147483648.0)
        ThrowOutOfRange(instance);
    return instance < 1.0 ? 0 : static_cast<std::int64_t>(instance);
}

// Calls `read` with the names "1" to N of the members of "result", in order.
template <class Read>
void ForEachMember(const JsonObject& reply, Read&& read)
{
    const JsonObject result = reply.GetNamedObject(ResultMember);
    const std::int64_t count = MemberCount(result);
    // Counting starts at 1 because the names do: a count of 2 reads "1" and "2". A missing name
    // raises from the getter inside `read` and ends the walk.
    for (std::int64_t i = 1; i <= count; ++i)
        read(result, std::to_string(i));
}

std::int32_t TruncateToInt32(double value)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // bounds lie one outside the type's range because the fraction is cut off: -2147483648.5 is
    // let through and becomes -2147483648.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        ThrowOutOfRange(value);
    return static_cast<std::int32_t>(value);
}

std::uint8_t ToByte(double value)
{
    // The step through uint32_t makes a negative value wrap in a defined way before masking: 300
    // gives 44, and -2 gives 254.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(TruncateToInt32(value)) & 0xFFu);
}

std::uint16_t ToWord(double value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(TruncateToInt32(value)) & 0xFFFFu);
}

std::uint32_t ToDWord(double value)
{
    // Open at -1 because truncation turns -0.5 into 0; -1 itself is refused and, unlike in ToByte,
    // does not wrap.
    if (!(value > -1.0 && value < 4294967296.0))
        ThrowOutOfRange(value);
    return static_cast<std::uint32_t>(value);
}

std::uint64_t ToQWord(double value)
{
    // The upper bound is 2^64, which a double holds exactly, so a double just below it still fits
    // after truncation.
    if (!(value > -1.0 && value < 18446744073709551616.0))
        ThrowOutOfRange(value);
    return static_cast<std::uint64_t>(value);
}

template <class T>
ComPtr<Platform::WinRT::IVectorView<T>> ReadNumbers(SMBiosCommand command, std::int32_t type, std::int32_t index,
                                                     T (*convert)(double))
{
    std::vector<T> values;
    if (auto reply = Exchange(command, RequestText(type, index))) {
        ForEachMember(*reply, [&](const JsonObject& result, const std::string& name) {
            values.push_back(convert(result.GetNamedNumber(name)));
        });
    }
    // Handing over the counter makes the list count as a live object for as long as a caller holds
    // it, even after the factory is gone.
    return MakeVectorView(std::move(values), &LiveObjects());
}

} // namespace

ComPtr<ByteList> ReadRawData()
{
    std::vector<std::uint8_t> bytes;
    // A "result" of "AQI=" gives the bytes 1 and 2.
    if (auto reply = Exchange(SMBiosCommand::ReadRawData, std::u16string(RawDataMessage)))
        bytes = Decode(reply->GetNamedString(ResultMember));
    return MakeVectorView(std::move(bytes), &LiveObjects());
}

ComPtr<StructureList> ReadType(std::int32_t type)
{
    std::vector<ComPtr<ISMBiosBytes>> structures;
    if (auto reply = Exchange(SMBiosCommand::ReadType, RequestText(type, std::nullopt))) {
        ForEachMember(*reply, [&](const JsonObject& result, const std::string& name) {
            structures.push_back(MakeSMBiosBytes(MakeVectorView(Decode(result.GetNamedString(name)), &LiveObjects())));
        });
    }
    return MakeVectorView(std::move(structures), &LiveObjects());
}

ComPtr<StringList> ReadString(std::int32_t type, std::int32_t index)
{
    std::vector<std::u16string> texts;
    if (auto reply = Exchange(SMBiosCommand::ReadString, RequestText(type, index))) {
        ForEachMember(*reply, [&](const JsonObject& result, const std::string& name) {
            texts.push_back(Platform::Utf8ToUtf16(result.GetNamedString(name)));
        });
    }
    return MakeVectorView(std::move(texts), &LiveObjects());
}

ComPtr<ByteList> ReadByte(std::int32_t type, std::int32_t index)
{
    return ReadNumbers<std::uint8_t>(SMBiosCommand::ReadByte, type, index, ToByte);
}

ComPtr<WordList> ReadWord(std::int32_t type, std::int32_t index)
{
    return ReadNumbers<std::uint16_t>(SMBiosCommand::ReadWord, type, index, ToWord);
}

ComPtr<DWordList> ReadDWord(std::int32_t type, std::int32_t index)
{
    return ReadNumbers<std::uint32_t>(SMBiosCommand::ReadDWord, type, index, ToDWord);
}

ComPtr<QWordList> ReadQWord(std::int32_t type, std::int32_t index)
{
    return ReadNumbers<std::uint64_t>(SMBiosCommand::ReadQWord, type, index, ToQWord);
}

} // namespace Tabrix::SMBiosRequests
