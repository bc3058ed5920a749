// camfeed's C exports: argument passing only; the work is in FrameWriter.

#include "camfeed.h"

#include "frame_writer.h"
#include "wincore/export_guard.h"

namespace {
camfeed::FrameWriter g_writer;
}

extern "C" {

int32_t __cdecl IpcOpen(void) {
    return wincore::GuardedCall(0, [] { return g_writer.Open() ? 1 : 0; });
}

int32_t __cdecl IpcWrite(uint32_t width, uint32_t height, const uint8_t* pixels) {
    g_writer.Write(width, height, pixels);
    return 0;
}

void __cdecl IpcClose(void) { g_writer.Close(); }

int32_t __cdecl SetWritable(int32_t value) {
    g_writer.SetWritable(value);
    return value;
}

bool __cdecl GetWritable(void) { return g_writer.Writable(); }

}  // extern "C"
