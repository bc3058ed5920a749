#pragma once
// The demonstration client's sections: each shows one deliverable and says what it did.
// A section registers itself from its own file:
//     static const demo::Registration kReg{"camfeed", 50, RunCamfeed};
// and runs in the order of its number.

#include <cstdio>
#include <string>
#include <vector>

namespace demo {

struct Context {
    std::wstring out_dir;  // screenshots and captured frames go here
    int failures = 0;

    void Fail(const char* what) {
        std::printf("  FAILED: %s\n", what);
        ++failures;
    }
};

struct Section {
    const char* name;
    int order;
    void (*run)(Context&);
};

inline std::vector<Section>& Sections() {
    static std::vector<Section> sections;
    return sections;
}

struct Registration {
    Registration(const char* name, int order, void (*run)(Context&)) { Sections().push_back({name, order, run}); }
};

}  // namespace demo
