/* The tiny entry point of a kit client built without the MSVC C runtime: main's result
 * becomes the exit code. (printf's output is flushed by msvcrt when the process ends.) */
int main(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

void __cdecl mainCRTStartup(void) { ExitProcess((unsigned int)main()); }
