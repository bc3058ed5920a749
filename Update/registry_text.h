#pragma once
// A text value of the client's uninstall entry as read into the updater's 260-unit
// buffer. The entry is written by another program: its type and its length are checked,
// never assumed. No Windows include, so the native build tests the rule.

#include <cstddef>
#include <string>

namespace update {

// REG_SZ, the one type taken as text (REG_EXPAND_SZ would need expanding with the
// caller's environment).
constexpr unsigned long kRegSz = 1;
// The units a value may take, its terminating zero included.
constexpr size_t kRegTextUnits = 260;

// The text of a value of type `type` whose data is the first `bytes` bytes at `data`:
// only a REG_SZ of whole units that fits the buffer with its terminating zero; the text
// is what comes before the first zero (a value stored without one is taken whole when the
// zero still fits). False (and `out` unchanged) for anything else: another type, a longer
// value, one of exactly 260 units without its zero (which a plain read once cut to 259),
// or an odd number of bytes.
bool RegistryText(unsigned long type, const void* data, size_t bytes, std::wstring& out);

}  // namespace update
