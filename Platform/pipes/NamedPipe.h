// Named pipes: "\\.\pipe\NAME" served over Unix-domain sockets under the state root.
#pragma once

#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/pipes/PipeConnection.h"
#include "Platform/pipes/PipeName.h"
#include "Platform/pipes/PipeOwner.h"
