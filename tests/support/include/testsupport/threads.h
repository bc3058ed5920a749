#pragma once
// The threads of this process, for tests that must know when a library's own thread has
// started or ended (a condition to wait for, instead of a guessed sleep).

#include <set>
#include <vector>

#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include "wincore/unique_resource.h"

namespace testsupport {

// Ids of this process's threads now.
inline std::set<DWORD> OwnThreadIds() {
    std::set<DWORD> ids;
    wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = snapshot && ::Thread32First(snapshot.get(), &entry); ok; ok = ::Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    return ids;
}

// The threads running now that were not in `before`, opened for waiting.
inline std::vector<wincore::UniqueHandle> ThreadsStartedSince(const std::set<DWORD>& before) {
    std::vector<wincore::UniqueHandle> threads;
    for (DWORD id : OwnThreadIds())
        if (!before.count(id)) threads.emplace_back(::OpenThread(SYNCHRONIZE, FALSE, id));
    return threads;
}

// True when every one of `threads` has ended.
inline bool AllEnded(const std::vector<wincore::UniqueHandle>& threads) {
    for (const auto& t : threads)
        if (t && ::WaitForSingleObject(t.get(), 0) != WAIT_OBJECT_0) return false;
    return true;
}

}  // namespace testsupport
