#pragma once
// The two proofs of a downloaded installer: its MD5 digest, and an Authenticode
// signature whose signer is the expected publisher. They show nothing: what failed
// goes back to the install flow, which tells the user. The flow proves through the
// handle it holds, so the bytes proved are the bytes of the file it keeps open.

#include <optional>
#include <string>

#include <windows.h>

#include "failure_text.h"

namespace update {

// The MD5 digest of the file as 32 upper-case hexadecimal digits; empty when the file
// cannot be opened or read, or hashing fails.
std::wstring ComputeFileMd5(const std::wstring& path);
// The same, read through `file` (opened for reading) from its first byte.
std::wstring ComputeFileMd5(HANDLE file);
// True when the file carries a trusted Authenticode signature whose signer is the
// expected publisher.
bool VerifyInstallerSignature(const std::wstring& path);
// The same, read through `file` (opened for reading); `path` is its name, which the
// trust provider is given as well.
bool VerifyInstallerSignature(HANDLE file, const std::wstring& path);
// Both proofs through `file`, in this order: the signature, then, when `expectedMd5` is
// not empty, the digest. The first that fails, or nothing when the installer passed.
std::optional<ProofFailure> ProveInstaller(HANDLE file, const std::wstring& path, const std::wstring& expectedMd5);

}  // namespace update
