#include "payload_writer.h"

#include <json/writer.h>

namespace rtcbridge {

std::string WritePayload(const Json::Value& root) { return Json::FastWriter().write(root); }  // not built yet

}  // namespace rtcbridge
