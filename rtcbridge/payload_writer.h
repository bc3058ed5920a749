#pragma once
// Compact JSON text of an event payload, written from a jsoncpp tree with the bridge's
// own writing rules. The client parses these texts, so the form is fixed byte for byte:
//   - no whitespace; the text ends with one line feed;
//   - object members in ascending byte order of their names;
//   - strings: \" \\ \b \f \n \r \t, other bytes 0x01-0x1F as \u00XX (upper-case hex),
//     well-formed UTF-8 copied unchanged, and each maximal part of an ill-formed sequence
//     (a stray or cut byte, an overlong form, an encoded surrogate, a value past U+10FFFF)
//     written as U+FFFD, so that every payload is UTF-8; a string ends at its first zero
//     byte;
//   - integers in decimal (the handlers store signed 32-bit values);
//   - reals as "%#.16g" with trailing zeros trimmed to one after the last non-zero
//     digit (12.5 -> 12.50, 3.0 -> 3.0); exponent forms are kept whole;
//   - an array with no elements is written as null.
// Independent of the process locale. Safe to call from any thread.

#include <string>

#include <json/value.h>

namespace rtcbridge {

std::string WritePayload(const Json::Value& root);

// The real-number form above on its own (no line feed), for the handlers and tests.
std::string FormatReal(double value);

}  // namespace rtcbridge
