#include "credential.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "aes.h"
#include "base64.h"
#include "credential_settings.h"

namespace rtcbridge {

std::string decryptCredential(const std::string& credential) {
    const std::string decoded = base64Decode(credential);
    const size_t n = decoded.size();

    // Input and output: the decoded bytes and one zero byte after them. When nothing is
    // deciphered (n not a multiple of 16) the output keeps the decoded bytes.
    std::vector<unsigned char> input(decoded.begin(), decoded.end());
    input.push_back(0);
    std::vector<unsigned char> output = input;

    auto aes = std::make_unique<AES>();
    aes->setKey(reinterpret_cast<const unsigned char*>(settings::credentialKey),
                reinterpret_cast<const unsigned char*>(settings::credentialIv));
    aes->decryptCbc(input.data(), output.data(), n);

    // Padding: the last byte, read as a signed byte, says how many bytes of its own
    // value end the text (no upper limit of 16). A mismatch empties the whole text.
    if (n > 0) {
        const int p = static_cast<signed char>(output[n - 1]);
        if (p >= 1 && static_cast<size_t>(p) <= n) {
            for (size_t i = n; i-- > n - static_cast<size_t>(p);) {
                if (output[i] == static_cast<unsigned char>(p)) {
                    output[i] = 0;
                } else {
                    std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(n), 0);
                    break;
                }
            }
        }
    }

    // Up to the first zero byte; position n holds one at the latest.
    return std::string(reinterpret_cast<const char*>(output.data()));
}

}  // namespace rtcbridge
