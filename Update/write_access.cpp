// The security descriptor read byte by byte, in its documented self-relative layout:
// every offset and length is checked against the bytes there are before it is used.

#include "write_access.h"

#include <cstdint>
#include <initializer_list>

namespace update {

namespace {

// Access mask bits (winnt.h).
constexpr uint32_t kWriteData = 0x0002;       // FILE_WRITE_DATA, FILE_ADD_FILE
constexpr uint32_t kAppendData = 0x0004;      // FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY
constexpr uint32_t kDeleteChild = 0x0040;     // FILE_DELETE_CHILD
constexpr uint32_t kDelete = 0x00010000;      // DELETE
constexpr uint32_t kWriteDac = 0x00040000;    // WRITE_DAC
constexpr uint32_t kWriteOwner = 0x00080000;  // WRITE_OWNER
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericWrite = 0x40000000;  // maps to FILE_GENERIC_WRITE: data, append, attributes

// Control bits and entry flags.
constexpr uint16_t kDaclPresent = 0x0004;
constexpr uint16_t kSelfRelative = 0x8000;
constexpr uint8_t kInheritOnly = 0x08;

// Entry types (winnt.h): those that allow, with where their SID starts; those that deny.
constexpr uint8_t kAllowed = 0x00, kDenied = 0x01, kAllowedObject = 0x05, kDeniedObject = 0x06, kAllowedCallback = 0x09,
                  kDeniedCallback = 0x0A, kAllowedCallbackObject = 0x0B, kDeniedCallbackObject = 0x0C;

uint32_t RightsOf(PathRole role) {
    switch (role) {
    case PathRole::Image: return kWriteData | kAppendData | kWriteDac | kWriteOwner | kGenericWrite | kGenericAll;
    case PathRole::OwnFolder:
        return kWriteData | kAppendData | kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericWrite |
               kGenericAll;
    case PathRole::PathFolder: return kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll;
    }
    return ~0u;
}

// Little-endian reads within [bytes, bytes + size).
struct Bytes {
    const unsigned char* p;
    size_t size;
    bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
               (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
    }
};

// A SID in place: revision 1, its authority (6 bytes, big-endian), its sub-authorities.
struct Sid {
    const unsigned char* p = nullptr;
    size_t length = 0;  // 8 + 4 * count
};

// The SID at `at`, when it is whole within `limit` (the end of what holds it).
bool SidAt(const Bytes& b, size_t at, size_t limit, Sid& out) {
    if (limit > b.size || !b.Has(at, 8) || at + 8 > limit) return false;
    const unsigned count = b.p[at + 1];
    if (b.p[at] != 1 || count > 15) return false;
    const size_t length = 8 + 4u * count;
    if (at + length > limit) return false;
    out = {b.p + at, length};
    return true;
}

// A well-known SID given by its authority and sub-authorities.
bool SidIs(const Sid& s, uint8_t authority, std::initializer_list<uint32_t> subs) {
    if (s.length != 8 + 4 * subs.size() || s.p[1] != subs.size()) return false;
    for (int i = 2; i < 7; ++i)
        if (s.p[i] != 0) return false;
    if (s.p[7] != authority) return false;
    size_t at = 8;
    for (uint32_t sub : subs) {
        const uint32_t v = static_cast<uint32_t>(s.p[at]) | (static_cast<uint32_t>(s.p[at + 1]) << 8) |
                           (static_cast<uint32_t>(s.p[at + 2]) << 16) | (static_cast<uint32_t>(s.p[at + 3]) << 24);
        if (v != sub) return false;
        at += 4;
    }
    return true;
}

bool IsTrusted(const Sid& s) {
    return SidIs(s, 5, {18})                                                                      // SYSTEM
           || SidIs(s, 5, {32, 544})                                                              // Administrators
           || SidIs(s, 5, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u});  // TrustedInstaller
}

bool IsOwnerRights(const Sid& s) { return SidIs(s, 3, {4}); }

}  // namespace

bool OnlyAdministratorsCanWrite(const void* descriptor, size_t size, PathRole role) {
    if (!descriptor) return false;
    const Bytes b{static_cast<const unsigned char*>(descriptor), size};
    // SECURITY_DESCRIPTOR_RELATIVE: revision, padding, control, then the offsets of the
    // owner, the group, the SACL and the DACL.
    if (!b.Has(0, 20) || b.p[0] != 1) return false;
    const uint16_t control = b.U16(2);
    if (!(control & kSelfRelative)) return false;
    const uint32_t ownerAt = b.U32(4), daclAt = b.U32(16);
    if (!(control & kDaclPresent) || daclAt == 0) return false;  // no list: everyone may do anything

    Sid owner;
    if (ownerAt == 0 || !SidAt(b, ownerAt, b.size, owner)) return false;  // no owner read: cannot tell
    const bool ownerTrusted = IsTrusted(owner);

    // ACL: revision, padding, size, entry count, padding; then the entries.
    if (!b.Has(daclAt, 8)) return false;
    const size_t aclSize = b.U16(daclAt + 2), count = b.U16(daclAt + 4);
    if (aclSize < 8 || !b.Has(daclAt, aclSize)) return false;
    const size_t aclEnd = daclAt + aclSize;
    const uint32_t rights = RightsOf(role);

    bool ownerRightsListed = false;
    size_t at = daclAt + 8;
    for (size_t i = 0; i < count; ++i) {
        // ACE_HEADER: type, flags, size; the mask follows.
        if (at + 4 > aclEnd) return false;
        const uint8_t type = b.p[at], flags = b.p[at + 1];
        const size_t aceSize = b.U16(at + 2);
        if (aceSize < 8 || at + aceSize > aclEnd) return false;
        const size_t aceEnd = at + aceSize;
        const uint32_t mask = b.U32(at + 4);

        size_t sidAt = 0;
        bool allows = false;
        switch (type) {
        case kAllowed:
        case kAllowedCallback:
            allows = true;
            sidAt = at + 8;
            break;  // callback conditions not relied on
        case kAllowedObject:
        case kAllowedCallbackObject: {
            // Object entries: flags, then the GUIDs they name, then the SID.
            if (at + 12 > aceEnd) return false;
            const uint32_t objectFlags = b.U32(at + 8);
            sidAt = at + 12 + ((objectFlags & 1) ? 16 : 0) + ((objectFlags & 2) ? 16 : 0);
            allows = true;
            break;
        }
        case kDenied:
        case kDeniedObject:
        case kDeniedCallback:
        case kDeniedCallbackObject: break;  // a deny is never what keeps others out here
        default: return false;              // an entry of an unknown kind: cannot tell
        }
        Sid sid;
        if (allows && !SidAt(b, sidAt, aceEnd, sid)) return false;
        if (allows && !(flags & kInheritOnly)) {
            if (IsOwnerRights(sid)) {
                // The owner's rights are these entries' instead of the implicit ones.
                ownerRightsListed = true;
                if (!ownerTrusted && (mask & rights)) return false;
            } else if (!IsTrusted(sid) && (mask & rights)) {
                return false;
            }
        }
        at = aceEnd;
    }
    // An owner may read and rewrite the access list whatever it says, unless OWNER RIGHTS
    // entries take that right away.
    return ownerTrusted || ownerRightsListed;
}

}  // namespace update
