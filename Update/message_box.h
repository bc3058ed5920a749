#pragma once
// The updater's message boxes: every diagnostic is shown to the user this way, from
// the dialog's thread and from the install flow's worker.

namespace update {

// Fixes the message boxes' title (the program's name) and the user-interface thread;
// called once at start-up, before the dialog and any worker exist.
void InitMessages();
// Message box titled with the program's name, text formatted printf-style. On the
// user-interface thread it is owned by the dialog; on any other thread it has no owner
// and reads only what InitMessages fixed.
void ShowMessage(const wchar_t* format, ...);

}  // namespace update
