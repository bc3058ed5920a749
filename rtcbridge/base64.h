#pragma once
// The credential's Base64 reader. Lenient by design: it reads the standard alphabet
// (RFC 4648: A-Z a-z 0-9 + /) from the start and stops, without error, at the first
// "=" or at the first byte outside the alphabet (blanks, line breaks and bytes of 0x80
// and above included); what follows is ignored. A final group of 2 or 3 characters
// gives 1 or 2 bytes; a single leftover character gives nothing.

#include <string>
#include <string_view>

namespace rtcbridge {

std::string base64Decode(std::string_view text);

}  // namespace rtcbridge
