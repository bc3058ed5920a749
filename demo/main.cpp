// torvia_demo [--out <folder>] [section ...]
// Runs every section (or the named ones) and exits non-zero when one failed.

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include <windows.h>

#include "demo.h"
#include "testsupport/paths.h"
#include "wincore/text.h"

int wmain(int argc, wchar_t** argv) {
    demo::Context ctx;
    ctx.out_dir = testsupport::ArtifactDir();
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--out") == 0 && i + 1 < argc) {
            ctx.out_dir = argv[++i];
            ::CreateDirectoryW(ctx.out_dir.c_str(), nullptr);
        } else {
            wanted.push_back(wincore::WideToUtf8(argv[i]));
        }
    }
    auto sections = demo::Sections();
    std::sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const auto& s : sections) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), s.name) == wanted.end()) continue;
        std::printf("== %s\n", s.name);
        std::fflush(stdout);
        s.run(ctx);
        std::fflush(stdout);
    }
    std::printf("demo finished: %d failure(s)\n", ctx.failures);
    return ctx.failures == 0 ? 0 : 1;
}
