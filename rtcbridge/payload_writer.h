#pragma once
// Compact JSON text of an event payload, written from a jsoncpp tree with the bridge's
// own writing rules (member order, string escapes, the real-number form, empty lists as
// null, one trailing line feed).

#include <string>

#include <json/value.h>

namespace rtcbridge {

std::string WritePayload(const Json::Value& root);

}  // namespace rtcbridge
