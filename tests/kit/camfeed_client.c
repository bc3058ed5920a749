/* A client of camfeed.dll that knows only camfeed.h and an import library. */
#include "camfeed.h"

#include <stdio.h>

/* Any export's address as one type: void (*)(void) is the function type GCC and clang
 * take as matching every other (no -Wcast-function-type), where a data pointer would not
 * do in C (-Wpedantic). */
typedef void (*AnyExport)(void);

int main(void) {
    /* Take every export's address so that each import must bind. */
    const AnyExport bound[] = {(AnyExport)&IpcOpen, (AnyExport)&IpcWrite, (AnyExport)&IpcClose, (AnyExport)&SetWritable,
                               (AnyExport)&GetWritable};
    const int32_t echoed = SetWritable(0x101);
    const bool writable = GetWritable();
    const int32_t written = IpcWrite(4, 4, NULL);
    IpcClose();
    printf("camfeed kit client: %d exports bound, SetWritable(0x101)=%d, GetWritable()=%d, IpcWrite=%d\n",
           (int)(sizeof bound / sizeof bound[0]), (int)echoed, (int)writable, (int)written);
    return (echoed == 0x101 && writable && written == 0) ? 0 : 1;
}
