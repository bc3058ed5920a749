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
};

struct FirstFrameTimes {
    std::vector<double> first_frame_ms;  // one per run that showed its picture
    std::vector<double> process_ms;      // CreateProcess to the span's start (clock in the child)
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
    };
    Started Start(const FirstFrameProgram& program);
    // Closes the program; the span's start in ticks, or nothing when it gave none.
    std::optional<std::int64_t> Close(const FirstFrameProgram& program, Started& run);
    // The moment the screen first showed the picture, or nothing (deadline, or the program ended).
    std::optional<std::int64_t> WaitForPicture(const ScreenPicture& picture, const Started& run);

    RECT m_area;
    ScreenReader m_screen;
    std::vector<FirstFrameProgram> m_programs;
    std::vector<ScreenPicture> m_pictures;
    std::vector<double> m_polls;
};

// Prints the figures of `subject` against `baseline` and the rows for tools/bench.sh: the
// ratio of the medians and of the 90th percentiles, each with the goal.
void ReportFirstFrames(const std::string& what, const FirstFrameTimes& subject, const FirstFrameTimes& baseline,
                       const std::string& goal);

}  // namespace benchsupport
