#pragma once
// Whether anyone but the machine's own administrators can change a file or folder, judged
// from its security descriptor alone: the updater runs with administrator rights and
// must not run from, or trust, storage another process of the user could change. No
// Windows include, so the native build tests and fuzzes it.
//
// Trusted: SYSTEM, the Administrators group and TrustedInstaller. Everyone else counts,
// the signed-in user's own account included (its other processes run without
// administrator rights), and so do Users, Authenticated Users, INTERACTIVE, Everyone and
// CREATOR OWNER wherever an entry for it applies to the object itself.

#include <cstddef>

namespace update {

// What the object is on the program's path, which decides the rights that matter.
enum class PathRole {
    // The program's own file: writing or appending data, changing its access list or owner.
    Image,
    // The folder holding the program (or one the updater keeps its files in): adding a
    // file or a subfolder (a DLL, an "Update.exe.local" redirection), deleting a child,
    // renaming or deleting the folder, changing its access list or owner.
    OwnFolder,
    // A folder further up the path: what would let its part of the path be swapped (a
    // child deleted or renamed, the folder itself renamed or deleted, its access list or
    // owner changed). Adding new children is left out: C:\ lets Authenticated Users add
    // folders and C:\ProgramData lets Users add files and folders, and no new name can
    // take the place of a part of the path that stays.
    PathFolder,
};

// True only when `descriptor` (a self-relative SECURITY_DESCRIPTOR of `size` bytes, owner
// and discretionary access list included) lets nobody but the trusted principals use any
// right of `role`: its owner is trusted (an owner may always rewrite the access list,
// unless OWNER RIGHTS entries say otherwise), it has an access list (none grants everyone
// everything), and no entry that applies to the object allows an untrusted principal one
// of those rights. Deny entries are not relied on. A descriptor that cannot be read
// through, or holds an entry of a kind not known here, is judged writable.
bool OnlyAdministratorsCanWrite(const void* descriptor, size_t size, PathRole role);

}  // namespace update
