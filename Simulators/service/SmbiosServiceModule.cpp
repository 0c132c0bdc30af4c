/*
 * Answers reads of the SMBIOS table that all its commands share. ReadRequest checks the JSON and
 * copies out the structures of the wanted type; ReadType and ReadField then build an object with
 * the instance count and members numbered from 1. A refused request travels as a non-zero status
 * in TypeRequest and becomes a status reply. The string read and the four number reads share
 * ReadField and differ only in width.
 */
#include "Simulators/service/SmbiosServiceModule.h"

#include "Platform/core/Base64.h"
#include "Simulators/service/ReplyEnvelope.h"
#include "Simulators/service/RequestOutcome.h"
#include "Simulators/service/ServiceEndpoints.h"

namespace Simulators::Service {

namespace {

namespace S = SmbiosServiceStatus;

struct TypeRequest : RequestOutcome<TypeRequest> {
    std::vector<SmbiosStructure> structures;
    std::size_t index = 0;
};

TypeRequest ReadRequest(const SmbiosTable& table, const std::string& text, bool withIndex)
{
    auto request = ParseRequestObject(text);
    if (!request)
        return TypeRequest::Failed(S::InternalError);
    auto type = IntegralMember(*request, "type");
    if (!type || *type < 0 || *type > 255)
        return TypeRequest::Failed(S::RequestTypeUnknown);
    TypeRequest out;
    // OfType returns copies, so the reply is built from one snapshot even if the table changes
    // meanwhile.
    out.structures = table.OfType(*type);
    if (out.structures.empty())
        return TypeRequest::Failed(S::RequestTypeNotSupported);
    // The index counts from the start of the formatted area, header included. Its upper limit is
    // left to ReadField, since structures of one type can differ in length.
    if (withIndex) {
        auto index = IntegralMember(*request, "index");
        if (!index || *index < 0)
            return TypeRequest::Failed(S::RequestIndexNotSupported);
        out.index = static_cast<std::size_t>(*index);
    }
    return out;
}

CommandReply ReadRawData(const SmbiosTable& table)
{
    return ResultReply(Platform::Base64Encode(table.RawData()));
}

CommandReply ReadType(const SmbiosTable& table, const CommandCall& call)
{
    auto request = ReadRequest(table, call.request, false);
    if (request.status != 0)
        return StatusReply(request.status);
    Json result = Json::object();
    result["instance"] = request.structures.size();
    for (std::size_t k = 0; k < request.structures.size(); ++k)
        result[std::to_string(k + 1)] = Platform::Base64Encode(request.structures[k].Bytes());
    return ResultReply(result);
}

// `width` 0 reads a string; otherwise a little-endian number of that many bytes.
CommandReply ReadField(const SmbiosTable& table, const CommandCall& call, std::size_t width)
{
    auto request = ReadRequest(table, call.request, true);
    if (request.status != 0)
        return StatusReply(request.status);
    // Separates a field that no structure is long enough to hold, which refuses the request, from
    // one that is there but numbers no string, which only leaves its member out.
    bool anyInside = false;
    Json result = Json::object();
    result["instance"] = request.structures.size();
    for (std::size_t k = 0; k < request.structures.size(); ++k) {
        const auto& structure = request.structures[k];
        const std::size_t needed = width == 0 ? 1 : width;
        // Comparing with the space left avoids an overflow in index + needed. In a structure of 24
        // bytes a 4-byte field fits at index 20 (4 left) but not at 21 (3 left).
        if (request.index < structure.formatted.size() && needed <= structure.formatted.size() - request.index)
            anyInside = true;
        const std::string key = std::to_string(k + 1);
        if (width == 0) {
            // In the default table, type 2 with index 4 gives instance 2 but only member 1, as the
            // second board holds string number 0 there.
            if (auto text = structure.StringAt(request.index))
                result[key] = *text;
        } else if (auto value = structure.FieldAt(request.index, width)) {
            result[key] = *value;
        }
    }
    if (!anyInside)
        return StatusReply(S::RequestIndexNotSupported);
    return ResultReply(result);
}

} // namespace

void AddSmbiosServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<SmbiosTable> table)
{
    auto& module = core.AddModule(endpoint, std::string(kSmbiosServiceModule));
    module.SetCommand(1, [table](const CommandCall&, const ProgressSink&) { return ReadRawData(*table); });
    module.SetCommand(2, [table](const CommandCall& call, const ProgressSink&) { return ReadType(*table, call); });
    const std::pair<std::uint32_t, std::size_t> fields[] = {{3, 0}, {4, 1}, {5, 2}, {6, 4}, {7, 8}};
    for (auto [command, width] : fields) {
        module.SetCommand(command, [table, width = width](const CommandCall& call, const ProgressSink&) {
            return ReadField(*table, call, width);
        });
    }
}

} // namespace Simulators::Service
