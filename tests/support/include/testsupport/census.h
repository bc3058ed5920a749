#pragma once
// What this process holds, for tests that must show a library left nothing behind:
// handles (counted as OwnHandleCount counts them), GDI objects (on Windows; Wine does not
// count them), windows, threads, the loaded modules with their load counts, and mapped
// views.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

namespace testsupport {

struct Census {
    long handles = 0;
    long gdi_objects = 0;
    long windows = 0;
    std::set<DWORD> threads;
    std::map<std::string, int> modules;  // lower-case file name -> load count (-1: pinned)
    long mapped_views = 0;
};

Census TakeCensus();

// What `after` holds beyond `before`: per kind, how much more (never below 0), and the
// modules that are new or hold more references.
struct Excess {
    long handles = 0;
    long gdi_objects = 0;
    long windows = 0;
    long threads = 0;
    long mapped_views = 0;
    std::map<std::string, int> modules;  // name -> references more (a new module: its count)
    bool any_module = false;             // as an allowance: any module may be loaded or pinned
};
Excess Beyond(const Census& before, const Census& after);

// Where `excess` goes past `allowed` ("2 handles", "hostutil.dll +1 reference"); empty
// when it does not.
std::vector<std::string> Exceeding(const Excess& excess, const Excess& allowed = {});

// The same as one line ("handles=2 gdi=0 ... modules=a.dll:1,b.dll:-1") and back, for a
// program that passes an allowance to another.
std::string ToText(const Excess& excess);
Excess ExcessFromText(const std::string& text);

}  // namespace testsupport
