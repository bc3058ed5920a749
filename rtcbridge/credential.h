#pragma once
// The application credential: Base64 text of the application sign enciphered with
// AES-256-CBC under the shared key and IV. Only deciphering lives here.

#include <string>

namespace rtcbridge {

// Turns the credential text back into the sign text; never fails (bad input gives a
// short, empty or meaningless text, which the engine then refuses).
std::string decryptCredential(const std::string& credential);

}  // namespace rtcbridge
