// Who may change the program's file and the folders on its path, judged from their
// security descriptors: those of a default Windows installation, of the folders the
// updater makes, and of the places a user's programs can write, each in the role it has
// on the path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sddl_bytes.h"
#include "write_access.h"

namespace {
using update::PathRole;

bool Judge(const std::wstring& sddl, PathRole role) {
    const std::vector<unsigned char> sd = sddl_bytes::FromSddl(sddl);
    return update::OnlyAdministratorsCanWrite(sd.data(), sd.size(), role);
}

const std::wstring kTi = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::wstring kUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";

TEST(WriteAccess, EachRoleByTheRightsThatMatterToIt) {
    const struct {
        const char* name;
        std::wstring sddl;
        bool image, ownFolder, pathFolder;  // true: only administrators can write
    } cases[] = {
        {"the updater's own folders", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true, true, true},
        {"Program Files",
         L"O:" + kTi + L"D:PAI(A;;FA;;;" + kTi + L")(A;CIIO;GA;;;" + kTi +
             L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
             L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)",
         true, true, true},
        // Authenticated Users may add folders to the root: no part of a path under it moves.
        {"the system drive's root",
         L"O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)"
         L"(A;OICIIO;0x1301bf;;;AU)",
         false, false, true},
        // Users may add files and folders to ProgramData, and own what they add.
        {"ProgramData",
         L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)"
         L"(A;CI;0x116;;;BU)",
         false, false, true},
        {"a folder of the user's", L"O:" + kUser + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + kUser + L")",
         false, false, false},
        {"owned by the user, nothing granted", L"O:" + kUser + L"D:P(A;;FA;;;SY)(A;;FA;;;BA)", false, false, false},
        {"owned by the user, OWNER RIGHTS read only", L"O:" + kUser + L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;OW)",
         true, true, true},
        {"OWNER RIGHTS only for children", L"O:" + kUser + L"D:P(A;;FA;;;SY)(A;OICIIO;0x1200a9;;;OW)", false, false,
         false},
        {"owned by the user, OWNER RIGHTS full", L"O:" + kUser + L"D:P(A;;FA;;;SY)(A;;FA;;;OW)", false, false, false},
        {"administrators' OWNER RIGHTS full", L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;OW)", true, true, true},
        {"TrustedInstaller's", L"O:" + kTi + L"D:P(A;;FA;;;" + kTi + L")", true, true, true},
        {"Everyone reads", L"O:BAD:P(A;;FA;;;BA)(A;;0x1200a9;;;WD)", true, true, true},
        {"Everyone may delete", L"O:BAD:P(A;;FA;;;BA)(A;;SD;;;WD)", true, false, false},
        {"Everyone may rewrite the list", L"O:BAD:P(A;;FA;;;BA)(A;;WD;;;WD)", false, false, false},
        {"Everyone may take ownership", L"O:BAD:P(A;;FA;;;BA)(A;;WO;;;WD)", false, false, false},
        {"CREATOR OWNER for children only", L"O:BAD:P(A;;FA;;;BA)(A;OICIIO;GA;;;CO)", true, true, true},
        {"CREATOR OWNER applying here", L"O:BAD:P(A;;FA;;;BA)(A;;FA;;;CO)", false, false, false},
        {"INTERACTIVE adds a subfolder", L"O:BAD:P(A;;FA;;;BA)(A;;0x4;;;IU)", false, false, true},
        {"Users add a file", L"O:BAD:P(A;;FA;;;BA)(A;;0x2;;;BU)", false, false, true},
        {"Users delete children", L"O:BAD:P(A;;FA;;;BA)(A;;0x40;;;BU)", true, false, false},
        {"Users write attributes only", L"O:BAD:P(A;;FA;;;BA)(A;;0x110;;;BU)", true, true, true},
        {"generic write", L"O:BAD:P(A;;FA;;;BA)(A;;GW;;;BU)", false, false, true},
        {"generic all", L"O:BAD:P(A;;FA;;;BA)(A;;GA;;;AU)", false, false, false},
        {"a deny first is not relied on", L"O:BAD:P(D;;FA;;;WD)(A;;FA;;;BU)", false, false, false},
        {"an inherited entry counts", L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;BU)", false, false, false},
        {"an empty list, administrators own it", L"O:BAD:", true, true, true},
        {"an empty list, the user owns it", L"O:BUD:", false, false, false},
        {"no list: everyone may do anything", L"O:BA", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Judge(c.sddl, PathRole::Image), c.image) << c.name << ": the program";
        EXPECT_EQ(Judge(c.sddl, PathRole::OwnFolder), c.ownFolder) << c.name << ": its folder";
        EXPECT_EQ(Judge(c.sddl, PathRole::PathFolder), c.pathFolder) << c.name << ": a folder above";
    }
}

// Cut anywhere, or holding an entry of a kind the judge does not know, a descriptor is no
// proof: every prefix of a protected one and an unknown entry type are judged writable.
TEST(WriteAccess, WhatCannotBeReadThroughIsWritable) {
    const std::vector<unsigned char> sd = sddl_bytes::FromSddl(L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    ASSERT_TRUE(update::OnlyAdministratorsCanWrite(sd.data(), sd.size(), PathRole::OwnFolder));
    for (size_t n = 0; n < sd.size(); ++n) {
        const std::vector<unsigned char> cut(sd.begin(), sd.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(update::OnlyAdministratorsCanWrite(cut.data(), cut.size(), PathRole::Image)) << n << " bytes";
    }
    EXPECT_FALSE(update::OnlyAdministratorsCanWrite(nullptr, 0, PathRole::Image));

    // The first entry's type made an audit entry's (2), which has no place in this list.
    const size_t daclAt = sd[16] | (sd[17] << 8) | (sd[18] << 16) | (static_cast<size_t>(sd[19]) << 24);
    std::vector<unsigned char> odd = sd;
    odd[daclAt + 8] = 2;
    EXPECT_FALSE(update::OnlyAdministratorsCanWrite(odd.data(), odd.size(), PathRole::Image));
    // A list marked present but not there (a null list, which Wine's SDDL conversion does
    // not make of NO_ACCESS_CONTROL): everyone may do anything.
    std::vector<unsigned char> null = sddl_bytes::FromSddl(L"O:BAD:");
    ASSERT_TRUE(update::OnlyAdministratorsCanWrite(null.data(), null.size(), PathRole::Image));
    for (int i = 16; i < 20; ++i) null[i] = 0;
    EXPECT_FALSE(update::OnlyAdministratorsCanWrite(null.data(), null.size(), PathRole::Image));
    // Not self-relative: its offsets would be pointers.
    std::vector<unsigned char> absolute = sd;
    absolute[3] &= 0x7F;
    EXPECT_FALSE(update::OnlyAdministratorsCanWrite(absolute.data(), absolute.size(), PathRole::Image));
}

}  // namespace
