/* One call into each kit DLL, linked through the CMake package's targets. */
#include <stdio.h>
#include <string.h>

#include "camfeed.h"
#include "hostutil.h"
#include "rtcbridge.h"
#include "splashpage.h"

int main(void) {
    const char* none = getProcessInfo(L"no-such-program-in-this-kit-test.exe");
    const int writable = GetWritable();
    const int muted = isMicrophoneMuted();
    const long closed = (long)CloseDialog();
    printf("consumer: getProcessInfo=%s GetWritable=%d isMicrophoneMuted=%d CloseDialog=%ld\n", none, writable, muted,
           closed);
    return strcmp(none, "[]") == 0 && !writable && !muted && closed == 0 ? 0 : 1;
}
