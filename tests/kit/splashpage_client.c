/* A client of splashpage.dll that knows only splashpage.h and an import library. */
#include "splashpage.h"

#include <stdio.h>

int main(void) {
    const void* bound[] = {(const void*)&ShowDialog, (const void*)&CloseDialog};
    /* Nothing is showing: closing does nothing and gives 0. */
    const intptr_t closed = CloseDialog();
    printf("splashpage kit client: %d exports bound, CloseDialog()=%d\n", (int)(sizeof bound / sizeof bound[0]),
           (int)closed);
    return closed == 0 ? 0 : 1;
}
