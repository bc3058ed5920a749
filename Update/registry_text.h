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
// only a REG_SZ of at most kRegTextUnits units that holds a terminating zero within
// them; the text is what comes before the first zero. False (and `out` unchanged) for
// anything else: another type, a longer value, or one without its zero (which a plain
// read would cut, or run past).
bool RegistryText(unsigned long type, const void* data, size_t bytes, std::wstring& out);

}  // namespace update
