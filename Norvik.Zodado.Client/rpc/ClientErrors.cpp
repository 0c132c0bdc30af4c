/*
 * Holds the texts of the client's own failure codes in a map built on first use. Success has no
 * entry, so a lookup must allow for a miss.
 */
#include "Norvik.Zodado.Client/rpc/ClientErrors.h"

namespace Norvik::Zodado::Client::Error {

const ErrorTable& ClientErrors::Errors()
{
    static const ErrorTable errors{
        {NullParameter, "RpcClient.ExecuteCommand - serviceProvider or message was null"},
        {ConnectionNotOpen, "RpcClient.ExecuteCommand - Tried to send message when connection was closed"},
        {OutOfMemory, "Client failed to allocate unmanaged memory"},
        {ExceptionMakingNativeCall, "Exception thrown in RpcClient.ExecuteCommand"},
    };
    return errors;
}

} // namespace Norvik::Zodado::Client::Error
