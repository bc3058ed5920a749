#include "benchsupport/first_frame.h"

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
    run.created = Ticks();
    run.process = std::make_unique<testsupport::ChildProcess>(program.file, args, program.clock_in_child);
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
    if (!program.clock_in_child) return run.created;
    const std::string out = run.process->Output();
    const size_t at = out.find("start ");
    if (at == std::string::npos) return std::nullopt;
    return std::stoll(out.substr(at + 6));
}

std::optional<std::int64_t> FirstFrameBench::WaitForPicture(const ScreenPicture& picture, const Started& run) {
    const std::int64_t deadline = run.created + static_cast<std::int64_t>(kRunDeadlineMs / TicksToMs(1));
    std::int64_t last = Ticks();
    for (;;) {
        const testsupport::Image& shot = m_screen.Read();
        const std::int64_t now = Ticks();
        m_polls.push_back(TicksToMs(now - last));
        last = now;
        if (picture.Matches(shot)) return now;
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
                times[i].first_frame_ms.push_back(TicksToMs(*shown - *start));
                if (program.clock_in_child) times[i].process_ms.push_back(TicksToMs(*start - run.created));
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
    if (!subject.process_ms.empty())
        std::printf("  CreateProcess to the span's start (not in the figures): median %.1f ms against %.1f ms\n",
                    Median(subject.process_ms), Median(baseline.process_ms));
    std::printf("result\t%s, median\t%.1f ms\t%.1f ms\t%.3f\t%s\n", what.c_str(), m, mb, m / mb, goal.c_str());
    std::printf("result\t%s, 90th percentile\t%.1f ms\t%.1f ms\t%.3f\t%s\n", what.c_str(), p, pb, p / pb, goal.c_str());
}

}  // namespace benchsupport
