// Any bytes as a security descriptor: the judge reads nothing outside them (the sanitizers
// watch), and a verdict of "protected" for one role holds for every role that counts
// fewer rights (a folder above the program's counts fewer than its own folder).
#include <cstddef>
#include <cstdint>

#include "write_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using update::PathRole;
    const bool own = update::OnlyAdministratorsCanWrite(data, size, PathRole::OwnFolder);
    const bool above = update::OnlyAdministratorsCanWrite(data, size, PathRole::PathFolder);
    update::OnlyAdministratorsCanWrite(data, size, PathRole::Image);
    if (own && !above) __builtin_trap();
    return 0;
}
