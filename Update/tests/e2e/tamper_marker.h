#pragma once
// What the e2e test's writer puts into a downloaded installer when it manages to open
// it, and where: inside the DOS stub, which the signature covers but nothing runs, so a
// tampered installer still starts and can tell that it was tampered with.

namespace update_e2e {
constexpr long kTamperOffset = 0x40;
constexpr char kTamperMarker[8] = {'T', 'A', 'M', 'P', 'E', 'R', 'E', 'D'};
}  // namespace update_e2e
