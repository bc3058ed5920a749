#pragma once
// The two proofs of a downloaded installer: its MD5 digest, and an Authenticode
// signature whose signer is the expected publisher. They show nothing: what failed
// goes back to the install flow, which tells the user.

#include <optional>
#include <string>

#include "failure_text.h"

// The MD5 digest of the file as 32 upper-case hexadecimal digits; empty when the file
// cannot be opened or read, or hashing fails.
std::wstring ComputeFileMd5(const std::wstring& path);
// True when the file carries a trusted Authenticode signature whose signer is the
// expected publisher.
bool VerifyInstallerSignature(const std::wstring& path);
// Both proofs, in this order: the signature, then, when `expectedMd5` is not empty, the
// digest. The first that fails, or nothing when the installer passed.
std::optional<update::ProofFailure> ProveInstaller(const std::wstring& path, const std::wstring& expectedMd5);
