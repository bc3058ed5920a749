/* A client of splashpage.dll that knows only splashpage.h and an import library. */
#include "splashpage.h"

#include <stdio.h>

/* Any export's address as one type: void (*)(void) is the function type GCC and clang
 * take as matching every other (no -Wcast-function-type), where a data pointer would not
 * do in C (-Wpedantic). */
typedef void (*AnyExport)(void);

int main(void) {
    const AnyExport bound[] = {(AnyExport)&ShowDialog, (AnyExport)&CloseDialog};
    /* Nothing is showing: closing does nothing and gives 0. */
    const intptr_t closed = CloseDialog();
    printf("splashpage kit client: %d exports bound, CloseDialog()=%d\n", (int)(sizeof bound / sizeof bound[0]),
           (int)closed);
    return closed == 0 ? 0 : 1;
}
