#pragma once
// Times what a user waits for when a program starts: from the start of the span to the
// first moment the screen shows the program's window fully painted, in a fresh process
// for every run. The painted picture is learnt first, from one run of each program
// watched once it has settled; the timed runs then read the screen every millisecond or
// so until it shows that picture.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "benchsupport/screen_picture.h"
#include "testsupport/process.h"

namespace benchsupport {

struct FirstFrameProgram {
    std::wstring label;  // as printed
    std::wstring file;   // in the bin folder
    std::wstring args;   // its command line after its own name
    // Where the span begins. In the child: the program is given the name of an event as
    // its last argument, takes the performance counter where the span begins, and once
    // the event is set closes its window, prints "start <ticks>" and ends. Otherwise the
    // span begins just before CreateProcess, and the program is closed with WM_CLOSE to
    // its window.
    bool clock_in_child = false;
    std::vector<Box> animated;  // boxes whose pictures change while it runs
    // It prints "mark <name> <ticks>" lines as it ends (a copy with the window probe).
    bool prints_marks = false;
};

// Milliseconds from the span's start, one per run that showed its picture.
struct FirstFrameTimes {
    std::vector<double> first_frame_ms;  // the whole picture on the screen: the figure
    // Where the time went, as seen from outside: the program's first top-level window
    // exists (hidden or not), a window of it is visible, the screen first shows anything of
    // it.
    std::vector<double> window_ms, visible_ms, first_pixels_ms;
    std::vector<double> process_ms;  // CreateProcess to the span's start (clock in the child)
    // The marks the program printed, in their order, each with one figure per run.
    std::vector<std::pair<std::string, std::vector<double>>> marks_ms;
    std::string last_output;      // what the last run that showed its picture printed
    std::int64_t last_start = 0;  // and where its span began (ticks)
    int failed = 0;
};

class FirstFrameBench {
public:
    FirstFrameBench(const RECT& area, std::vector<FirstFrameProgram> programs);

    // Runs each program once and learns its painted picture, watching it for `observe_ms`
    // once it has settled; saves it as a screenshot. False when a program showed nothing.
    bool Learn(unsigned observe_ms);
    // Prints how far the pictures of programs `a` and `b`, meant to paint alike, differ.
    void CompareLearnt(size_t a, size_t b) const;
    // Every program once per round, the order turned round every other round.
    std::vector<FirstFrameTimes> Run(int rounds);
    // The median time between two reads of the screen while a run waited: the resolution.
    double PollMs() const;

private:
    struct Started {
        std::unique_ptr<testsupport::ChildProcess> process;
        wincore::UniqueHandle close;
        std::int64_t created = 0;
        testsupport::Image before;                               // the area before the process started
        std::int64_t window = 0, visible = 0, first_pixels = 0;  // milestones seen (ticks)
        std::string output;                                      // what it printed
    };
    Started Start(const FirstFrameProgram& program);
    // Closes the program; the span's start in ticks, or nothing when it gave none.
    std::optional<std::int64_t> Close(const FirstFrameProgram& program, Started& run);
    // The moment the screen first showed the picture, or nothing (deadline, or the program ended).
    // Notes the milestones on the way.
    std::optional<std::int64_t> WaitForPicture(const ScreenPicture& picture, Started& run);

    RECT m_area;
    ScreenReader m_screen;
    std::vector<FirstFrameProgram> m_programs;
    std::vector<ScreenPicture> m_pictures;
    std::vector<double> m_polls;
};

// Prints where the time went: the medians of the marks the probed copies printed and of
// the milestones seen from outside, side by side, with the difference to the line before.
void ReportPhases(const std::string& what, const FirstFrameTimes& subject, const FirstFrameTimes& baseline);
// Prints the messages the probed window's own procedure handled in the last run, up to its
// first paint: those that took at least `least_ms`, and the time between two of them
// when it was at least that (work of the program's own between messages).
void ReportMessages(const std::string& what, const FirstFrameTimes& times, double least_ms);

// Where the time goes: times probed copies of the two programs (subject first) for
// `rounds` rounds as FirstFrameBench does, then prints their phases and each one's
// messages. False when a copy showed no picture.
bool ReportWhereTheTimeGoes(const std::string& what, const RECT& area, std::vector<FirstFrameProgram> probed,
                            int rounds, unsigned observe_ms);

// Prints the figures of `subject` against `baseline` (with the medians of the milestones)
// and the rows for tools/bench.sh: the ratio of the medians and of the 90th percentiles,
// each with the goal.
void ReportFirstFrames(const std::string& what, const FirstFrameTimes& subject, const FirstFrameTimes& baseline,
                       const std::string& goal);

}  // namespace benchsupport
