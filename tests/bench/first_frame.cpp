#include "benchsupport/first_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "benchsupport/clock.h"
#include "benchsupport/stats.h"
#include "testsupport/paths.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/text.h"

namespace benchsupport {

namespace {
constexpr unsigned kRunDeadlineMs = 30000;

HWND ProgramWindow(DWORD pid) {
    return testsupport::FindVisibleProcessWindow(pid, [](HWND) { return true; });
}

// Any top-level window of the process, shown or not.
bool HasWindow(DWORD pid) {
    struct Search {
        DWORD pid;
        bool found;
    } search{pid, false};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            s->found = owner == s->pid;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
// The "mark <name> <ticks>" lines of a run, as milliseconds from the span's start.
void AddMarks(const std::string& output, std::int64_t start,
              std::vector<std::pair<std::string, std::vector<double>>>& marks) {
    size_t at = 0;
    while ((at = output.find("mark ", at)) != std::string::npos) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
        at = end;
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        const double ms = TicksToMs(std::stoll(line.substr(space + 1)) - start);
        auto it = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == name; });
        if (it == marks.end()) it = marks.insert(marks.end(), {name, {}});
        it->second.push_back(ms);
    }
}

}  // namespace

FirstFrameBench::FirstFrameBench(const RECT& area, std::vector<FirstFrameProgram> programs)
    : m_area(area), m_screen(area), m_programs(std::move(programs)) {}

FirstFrameBench::Started FirstFrameBench::Start(const FirstFrameProgram& program) {
    Started run;
    std::wstring args = program.args;
    if (program.clock_in_child) {
        const std::wstring name = testsupport::UniqueName(L"torvia.bench.close");
        run.close.reset(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
        args += (args.empty() ? L"" : L" ") + name;
    }
    run.before = m_screen.Read();
    run.created = Ticks();
    run.process =
        std::make_unique<testsupport::ChildProcess>(program.file, args, program.clock_in_child || program.prints_marks);
    return run;
}

std::optional<std::int64_t> FirstFrameBench::Close(const FirstFrameProgram& program, Started& run) {
    if (program.clock_in_child) {
        ::SetEvent(run.close.get());
    } else if (HWND w = ProgramWindow(run.process->pid())) {
        ::PostMessageW(w, WM_CLOSE, 0, 0);
    }
    if (run.process->Wait(20000) == -1) {
        run.process->Kill();
        return std::nullopt;
    }
    run.output = run.process->Output();
    if (!program.clock_in_child) return run.created;
    const std::string& out = run.output;
    const size_t at = out.find("start ");
    if (at == std::string::npos) return std::nullopt;
    return std::stoll(out.substr(at + 6));
}

std::optional<std::int64_t> FirstFrameBench::WaitForPicture(const ScreenPicture& picture, Started& run) {
    const std::int64_t deadline = run.created + static_cast<std::int64_t>(kRunDeadlineMs / TicksToMs(1));
    const DWORD pid = run.process->pid();
    std::int64_t last = Ticks();
    for (;;) {
        const testsupport::Image& shot = m_screen.Read();
        const std::int64_t now = Ticks();
        m_polls.push_back(TicksToMs(now - last));
        last = now;
        if (!run.first_pixels && shot.pixels != run.before.pixels) run.first_pixels = now;
        if (picture.Matches(shot)) return now;
        if (!run.window && HasWindow(pid)) run.window = Ticks();
        if (!run.visible && ProgramWindow(pid)) run.visible = Ticks();
        if (now > deadline || ::WaitForSingleObject(run.process->handle(), 0) == WAIT_OBJECT_0) return std::nullopt;
        ::Sleep(1);
    }
}

bool FirstFrameBench::Learn(unsigned observe_ms) {
    ::SetCursorPos(1270, 1010);  // the real pointer away from the windows (no hover pictures)
    m_pictures.clear();
    for (const FirstFrameProgram& program : m_programs) {
        Started run = Start(program);
        const bool shown =
            testsupport::WaitUntil([&] { return ProgramWindow(run.process->pid()) != nullptr; }, kRunDeadlineMs, 5);
        // Settled: nothing outside the animated boxes changed for half a second, and each
        // box showed a picture.
        ScreenPicture picture;
        bool settled = false;
        for (int tries = 0; shown && !settled && tries < 40; ++tries) {
            picture = ScreenPicture::Observe(m_screen, program.animated, 500);
            settled = picture.IgnoredPixels() == 0;
            for (size_t b = 0; settled && b < program.animated.size(); ++b) settled = picture.Pictures(b) > 0;
        }
        if (settled) picture = ScreenPicture::Observe(m_screen, program.animated, observe_ms);
        Close(program, run);
        if (!settled) {
            std::printf("%ls: no settled window on the screen\n", program.label.c_str());
            return false;
        }
        std::printf("%ls: picture learnt (%d x %d, %zu pixels changed while watched and are not compared",
                    program.label.c_str(), picture.first().width, picture.first().height, picture.IgnoredPixels());
        for (size_t b = 0; b < program.animated.size(); ++b)
            std::printf("; box %zu: %zu pictures", b + 1, picture.Pictures(b));
        std::printf(")\n");
        const std::wstring stem = program.file.substr(0, program.file.rfind(L".exe"));
        const std::wstring shot = testsupport::SaveScreenshot(picture.first(), L"first_frame_" + stem);
        std::printf("  screenshot %ls\n", shot.c_str());
        m_pictures.push_back(std::move(picture));
    }
    return true;
}

void FirstFrameBench::CompareLearnt(size_t a, size_t b) const {
    const ScreenPicture &pa = m_pictures[a], &pb = m_pictures[b];
    std::printf("%ls and %ls: %zu of %zu still pixels differ", m_programs[a].label.c_str(), m_programs[b].label.c_str(),
                pa.StillDifference(pb), pa.first().pixels.size());
    if (!m_programs[b].animated.empty())
        std::printf("; every animated box of %ls shows a picture %ls shows: %s", m_programs[b].label.c_str(),
                    m_programs[a].label.c_str(), pa.ShowsBoxPicturesOf(pb) ? "yes" : "no");
    std::printf("\n");
}

std::vector<FirstFrameTimes> FirstFrameBench::Run(int rounds) {
    std::vector<FirstFrameTimes> times(m_programs.size());
    for (int r = 0; r < rounds; ++r) {
        std::printf("  round %2d:", r + 1);
        for (size_t k = 0; k < m_programs.size(); ++k) {
            const size_t i = r % 2 ? m_programs.size() - 1 - k : k;
            const FirstFrameProgram& program = m_programs[i];
            // The last run's window is gone from the screen before the next process starts.
            testsupport::WaitUntil([&] { return !m_pictures[i].Matches(m_screen.Read()); }, 10000, 5);
            Started run = Start(program);
            const auto shown = WaitForPicture(m_pictures[i], run);
            const auto start = Close(program, run);
            if (shown && start) {
                // A milestone not seen before the picture was, was passed with it.
                auto since = [&](std::int64_t t) { return TicksToMs((t ? t : *shown) - *start); };
                times[i].first_frame_ms.push_back(since(*shown));
                times[i].window_ms.push_back(since(run.window));
                times[i].visible_ms.push_back(since(run.visible));
                times[i].first_pixels_ms.push_back(since(run.first_pixels));
                if (program.clock_in_child) times[i].process_ms.push_back(TicksToMs(*start - run.created));
                AddMarks(run.output, *start, times[i].marks_ms);
                times[i].last_output = run.output;
                times[i].last_start = *start;
                std::printf("  %ls %7.1f ms", program.label.c_str(), times[i].first_frame_ms.back());
            } else {
                times[i].failed++;
                std::printf("  %ls (no picture)", program.label.c_str());
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return times;
}

double FirstFrameBench::PollMs() const { return Median(m_polls); }

void ReportPhases(const std::string& what, const FirstFrameTimes& subject, const FirstFrameTimes& baseline) {
    std::printf(
        "%s, where the time goes: medians in ms from the span's start, in the subject's order "
        "(difference to the line before)\n",
        what.c_str());
    std::vector<std::pair<std::string, std::vector<double>>> lines = subject.marks_ms;
    lines.push_back({"first pixels on the screen", subject.first_pixels_ms});
    lines.push_back({"the whole picture on the screen", subject.first_frame_ms});
    // In the order the subject passed them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return Median(a.second) < Median(b.second); });
    auto baseline_of = [&](const std::string& name) -> const std::vector<double>* {
        if (name == "first pixels on the screen") return &baseline.first_pixels_ms;
        if (name == "the whole picture on the screen") return &baseline.first_frame_ms;
        for (const auto& m : baseline.marks_ms)
            if (m.first == name) return &m.second;
        return nullptr;
    };
    std::printf("    %-34s %20s %20s\n", "", "subject", "baseline");
    double last_s = 0, last_b = 0;
    for (const auto& [name, ms] : lines) {
        const double s = Median(ms);
        std::printf("    %-34s %9.1f (%+7.1f)", name.c_str(), s, s - last_s);
        last_s = s;
        if (const auto* b = baseline_of(name)) {
            const double v = Median(*b);
            std::printf(" %9.1f (%+7.1f)", v, v - last_b);
            last_b = v;
        } else {
            std::printf(" %20s", "-");
        }
        std::printf("\n");
    }
}

namespace {
const char* MessageName(unsigned id) {
    switch (id) {
    case WM_CREATE: return "WM_CREATE";
    case WM_MOVE: return "WM_MOVE";
    case WM_SIZE: return "WM_SIZE";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_SETTEXT: return "WM_SETTEXT";
    case WM_PAINT: return "WM_PAINT";
    case WM_ERASEBKGND: return "WM_ERASEBKGND";
    case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
    case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
    case WM_SETFONT: return "WM_SETFONT";
    case WM_WINDOWPOSCHANGING: return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED: return "WM_WINDOWPOSCHANGED";
    case WM_NOTIFYFORMAT: return "WM_NOTIFYFORMAT";
    case WM_STYLECHANGING: return "WM_STYLECHANGING";
    case WM_STYLECHANGED: return "WM_STYLECHANGED";
    case WM_GETICON: return "WM_GETICON";
    case WM_SETICON: return "WM_SETICON";
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_NCCALCSIZE: return "WM_NCCALCSIZE";
    case WM_NCPAINT: return "WM_NCPAINT";
    case WM_NCACTIVATE: return "WM_NCACTIVATE";
    case WM_INITDIALOG: return "WM_INITDIALOG";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_CTLCOLORSTATIC: return "WM_CTLCOLORSTATIC";
    case WM_CTLCOLOREDIT: return "WM_CTLCOLOREDIT";
    case WM_CTLCOLORBTN: return "WM_CTLCOLORBTN";
    case WM_CTLCOLORDLG: return "WM_CTLCOLORDLG";
    case WM_PARENTNOTIFY: return "WM_PARENTNOTIFY";
    case WM_IME_SETCONTEXT: return "WM_IME_SETCONTEXT";
    case WM_IME_NOTIFY: return "WM_IME_NOTIFY";
    case WM_GETMINMAXINFO: return "WM_GETMINMAXINFO";
    case WM_NCHITTEST: return "WM_NCHITTEST";
    case WM_SETCURSOR: return "WM_SETCURSOR";
    case WM_CHANGEUISTATE: return "WM_CHANGEUISTATE";
    case WM_UPDATEUISTATE: return "WM_UPDATEUISTATE";
    case WM_QUERYUISTATE: return "WM_QUERYUISTATE";
    case WM_SYNCPAINT: return "WM_SYNCPAINT";
    case WM_DWMNCRENDERINGCHANGED: return "WM_DWMNCRENDERINGCHANGED";
    default: return "";
    }
}
}  // namespace

void ReportMessages(const std::string& what, const FirstFrameTimes& times, double least_ms) {
    struct Message {
        unsigned id;
        double in, out;
    };
    std::vector<Message> messages;
    const std::string& out = times.last_output;
    for (size_t at = 0; (at = out.find("message ", at)) != std::string::npos; at += 8) {
        unsigned id = 0;
        long long in = 0, end = 0;
        if (std::sscanf(out.c_str() + at, "message %x %lld %lld", &id, &in, &end) == 3)
            messages.push_back({id, TicksToMs(in - times.last_start), TicksToMs(end - times.last_start)});
    }
    // Every message's beginning and end in the order of time; the stretches between two of
    // them that last `least_ms` or more are where the program worked (or waited) inside the
    // innermost message then open.
    struct Edge {
        double t;
        bool begins;
        size_t message;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < messages.size(); ++i) {
        edges.push_back({messages[i].in, true, i});
        edges.push_back({messages[i].out, false, i});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.t < b.t; });
    std::printf(
        "%s: time between the window's messages up to its first paint (last run; ms from the span's start; "
        "stretches of %.1f ms or more)\n",
        what.c_str(), least_ms);
    auto name = [&](size_t i) -> std::string {
        if (const char* known = MessageName(messages[i].id); *known) return known;
        char hex[16];
        std::snprintf(hex, sizeof hex, "message %04x", messages[i].id);
        return hex;
    };
    std::vector<size_t> open;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const Edge &e = edges[k], &next = edges[k + 1];
        if (e.begins) {
            open.push_back(e.message);
        } else if (!open.empty()) {
            open.pop_back();
        }
        if (next.t - e.t < least_ms) continue;
        const std::string inside = open.empty() ? "(between messages)" : "in " + name(open.back());
        std::printf("    %8.1f %7.1f ms  %-24s after %s %s, before %s %s\n", e.t, next.t - e.t, inside.c_str(),
                    name(e.message).c_str(), e.begins ? "began" : "ended", name(next.message).c_str(),
                    next.begins ? "began" : "ended");
    }
}

bool ReportWhereTheTimeGoes(const std::string& what, const RECT& area, std::vector<FirstFrameProgram> probed,
                            int rounds, unsigned observe_ms) {
    const std::wstring subject = probed[0].label, baseline = probed[1].label;
    FirstFrameBench bench(area, std::move(probed));
    std::printf("\nthe same with the window probe, %d rounds\n", rounds);
    if (!bench.Learn(observe_ms)) return false;
    const auto times = bench.Run(rounds);
    ReportPhases(what, times[0], times[1]);
    ReportMessages(wincore::WideToUtf8(subject), times[0], 2.0);
    ReportMessages(wincore::WideToUtf8(baseline), times[1], 2.0);
    return true;
}

void ReportFirstFrames(const std::string& what, const FirstFrameTimes& subject, const FirstFrameTimes& baseline,
                       const std::string& goal) {
    const double m = Median(subject.first_frame_ms), mb = Median(baseline.first_frame_ms);
    const double p = Percentile(subject.first_frame_ms, 90), pb = Percentile(baseline.first_frame_ms, 90);
    std::printf(
        "%s: median %.1f ms against %.1f ms = %.3f; 90th percentile %.1f ms against %.1f ms = %.3f (%zu and %zu runs",
        what.c_str(), m, mb, m / mb, p, pb, p / pb, subject.first_frame_ms.size(), baseline.first_frame_ms.size());
    if (subject.failed || baseline.failed)
        std::printf("; %d and %d without a picture", subject.failed, baseline.failed);
    std::printf(")\n");
    std::printf("  medians (ms from the span's start)  %12s %12s\n", "subject", "baseline");
    auto phase = [](const char* milestone, const std::vector<double>& a, const std::vector<double>& b) {
        std::printf("    %-32s %12.1f %12.1f\n", milestone, Median(a), Median(b));
    };
    phase("first top-level window exists", subject.window_ms, baseline.window_ms);
    phase("a window is visible", subject.visible_ms, baseline.visible_ms);
    phase("first pixels on the screen", subject.first_pixels_ms, baseline.first_pixels_ms);
    phase("the whole picture on the screen", subject.first_frame_ms, baseline.first_frame_ms);
    if (!subject.process_ms.empty())
        std::printf("  CreateProcess to the span's start (not in the figures): median %.1f ms against %.1f ms\n",
                    Median(subject.process_ms), Median(baseline.process_ms));
    std::printf("result\t%s, median\t%.1f ms\t%.1f ms\t%.3f\t%s\n", what.c_str(), m, mb, m / mb, goal.c_str());
    std::printf("result\t%s, 90th percentile\t%.1f ms\t%.1f ms\t%.3f\t%s\n", what.c_str(), p, pb, p / pb, goal.c_str());
}

}  // namespace benchsupport
