// How the host answers the macro's pending input request when the user acts: the input is
// written into the macro's input record (and target) exactly as the request asks.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace host {

// True when the pending request waits for the user (every request but HostKey and None).
bool requestNeedsInput(const Request& request);
// Each gives false with a reason in error when the input does not fit the pending request.
bool answerPoint(Host& h, const point& p, std::string& error);
// A key at a point request, or a key that ends a value entry without a value.
bool answerKey(Host& h, int32_t key, std::string& error);
// Text typed at a distance, real, integer or angle request, read in the host's notation.
bool answerText(Host& h, const std::string& text, std::string& error);
// Performs a HostKey request (the host handles the key itself).
void performHostKey(Host& h);

}  // namespace host
