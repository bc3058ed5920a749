#include "credential.h"

namespace rtcbridge {

std::string decryptCredential(const std::string&) { return {}; }  // not built yet

}  // namespace rtcbridge
