// decryptCredential on any text never fails and gives a text without zero bytes, no
// longer than the decoded bytes; when nothing can be deciphered (a length that is not
// a multiple of 16) it is a leading part of the decoded bytes themselves.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base64.h"
#include "credential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string credential(reinterpret_cast<const char*>(data), size);
    const std::string sign = rtcbridge::decryptCredential(credential);
    const std::string decoded = rtcbridge::base64Decode(credential);

    if (sign.find('\0') != std::string::npos) std::abort();
    if (sign.size() > decoded.size()) std::abort();
    if (decoded.size() % 16 != 0 && decoded.compare(0, sign.size(), sign) != 0) std::abort();
    // Nothing survives between calls.
    if (rtcbridge::decryptCredential(credential) != sign) std::abort();
    return 0;
}
