// Whether the host takes a request whose header it has read, decided before
// any route runs and before any of the body is read.
//   403: no token of this run (the "X-Host-Token" header, else the "token"
//        query value, else, for a page's own files (GET), the Referer of a
//        page of this host with it), or a Host other than this address;
//   411: a body whose length is not given up front (chunked, or a method
//        with a body and no Content-Length);
//   413: a body longer than `maxBody`.
#pragma once

#include "Platform/htmlhost/RequestReader.h"

#include <cstddef>
#include <string_view>

namespace Platform {

// 0 when the request goes on, else the status it is refused with.
unsigned AdmissionStatus(const HostRequest& header, std::string_view token, int port, std::size_t maxBody);

} // namespace Platform
