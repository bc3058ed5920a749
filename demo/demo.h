#pragma once
// The demonstration client's sections: each shows one deliverable and says what it did.

#include <cstdio>
#include <string>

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
    void (*run)(Context&);
};

void RunCamfeed(Context& ctx);

}  // namespace demo
