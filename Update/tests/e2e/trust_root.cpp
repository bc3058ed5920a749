// Test set-up only: puts a test CA certificate (DER file) into the Wine prefix's
// LocalMachine "Root" store, so that this prefix alone trusts it.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

#include "wincore/unique_resource.h"

namespace {
inline void CloseStore(HCERTSTORE s) noexcept { ::CertCloseStore(s, 0); }
using UniqueCertStore = wincore::UniqueResource<wincore::NullTraits<HCERTSTORE, CloseStore>>;
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    std::vector<BYTE> der;
    DWORD got = 0;
    {
        const wincore::UniqueHandle f(
            ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!f) return 3;
        der.resize(::GetFileSize(f.get(), nullptr));
        ::ReadFile(f.get(), der.data(), static_cast<DWORD>(der.size()), &got, nullptr);
    }
    const UniqueCertStore store(
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
    if (!store) return 4;
    const BOOL ok = ::CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), got,
                                                       CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    std::printf("trust_root: %s\n", ok ? "added" : "failed");
    return ok ? 0 : 5;
}
