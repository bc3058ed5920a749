#pragma once
// One Authenticode verification: WinVerifyTrust's verify and close calls as a scope, so
// the provider state it opens is closed on every path. A header of its own: only the
// modules that include it link wintrust (target torvia::wincore_wintrust).

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

namespace wincore {

class TrustVerification {
public:
    // Verifies what `data` names (its state action is set here). `data` must outlive
    // the scope: the close call hands it back with the state the verify call left in it.
    TrustVerification(const GUID& action, WINTRUST_DATA& data) noexcept : m_action(action), m_data(data) {
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
        m_result = ::WinVerifyTrust(nullptr, &m_action, &m_data);
    }
    // Closed even after a failed verdict: the provider may hold state either way.
    ~TrustVerification() {
        const DWORD error = ::GetLastError();
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        ::WinVerifyTrust(nullptr, &m_action, &m_data);
        ::SetLastError(error);
    }
    TrustVerification(const TrustVerification&) = delete;
    TrustVerification& operator=(const TrustVerification&) = delete;

    // WinVerifyTrust's answer: 0 when trusted.
    [[nodiscard]] LONG result() const noexcept { return m_result; }
    [[nodiscard]] bool trusted() const noexcept { return m_result == 0; }
    // The provider state for WTHelperProvDataFromStateData, valid inside the scope.
    [[nodiscard]] HANDLE state() const noexcept { return m_data.hWVTStateData; }

private:
    GUID m_action;
    WINTRUST_DATA& m_data;
    LONG m_result = 0;
};

}  // namespace wincore
