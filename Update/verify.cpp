// The two proofs of a downloaded installer: its MD5 digest, and an Authenticode
// signature whose signer is the expected publisher.

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "install.h"
#include "update_job.h"
#include "update_settings.h"
#include "wincore/unique_resource.h"

namespace {
inline void ReleaseProvider(HCRYPTPROV p) noexcept { ::CryptReleaseContext(p, 0); }
inline void DestroyHash(HCRYPTHASH h) noexcept { ::CryptDestroyHash(h); }
struct ProvTraits {
    using pointer = HCRYPTPROV;
    static constexpr pointer invalid() noexcept { return 0; }
    static bool is_valid(pointer p) noexcept { return p != 0; }
    static void close(pointer p) noexcept { ReleaseProvider(p); }
};
struct HashTraits {
    using pointer = HCRYPTHASH;
    static constexpr pointer invalid() noexcept { return 0; }
    static bool is_valid(pointer p) noexcept { return p != 0; }
    static void close(pointer p) noexcept { DestroyHash(p); }
};
using UniqueCryptProv = wincore::UniqueResource<ProvTraits>;
using UniqueCryptHash = wincore::UniqueResource<HashTraits>;

// Chain errors that a trusted verdict must not carry. On Windows a chain with them is
// never trusted; a weaker trust provider (Wine's) may still answer 0, and the
// installer then runs elevated, so the signer's chain is checked as well.
constexpr DWORD kUntrustedChainBits = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN;
}  // namespace

std::wstring ComputeFileMd5(const std::wstring& path) {
    wincore::UniqueHandle file(
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    UniqueCryptProv prov;
    if (!::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return {};
    UniqueCryptHash hash;
    if (!::CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put())) return {};

    // Hashed block by block as it is read: the digest of the whole file without holding
    // it in memory, and each block hashed while it is still in the cache.
    constexpr DWORD kBlock = 256 * 1024;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlock]);
    if (!block) return {};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), block.get(), kBlock, &got, nullptr)) return {};
        if (got == 0) break;  // end of file
        if (!::CryptHashData(hash.get(), block.get(), got, 0)) return {};
    }
    block.reset();
    file.reset();

    DWORD length = 0, lengthSize = sizeof(length);
    if (!::CryptGetHashParam(hash.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&length), &lengthSize, 0)) return {};
    std::vector<BYTE> value(length);
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, value.data(), &length, 0)) return {};

    std::wstring text;
    wchar_t hex[3];
    for (DWORD i = 0; i < length; ++i) {
        std::swprintf(hex, 3, L"%02X", value[i]);
        text += hex;
    }
    return text;
}

bool VerifyInstallerSignature(const std::wstring& path) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    bool ok = false;
    if (::WinVerifyTrust(nullptr, &action, &data) == 0) {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        const bool chainSound = signer && signer->pChainContext &&
                                (signer->pChainContext->TrustStatus.dwErrorStatus & kUntrustedChainBits) == 0;
        if (cert && cert->pCert && chainSound) {
            wchar_t name[512] = {};
            const DWORD n = ::CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
            if (n > 1 && name[0] != L'\0')
                ok = ::_wcsicmp(name, update::settings::kExpectedSignerName) == 0;
        }
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(nullptr, &action, &data);
    return ok;
}
