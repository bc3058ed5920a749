// A DLL that exists only in its own folder: loadable by bare name once that folder is
// on the DLL search path.
extern "C" __declspec(dllexport) int hostutil_probe_value(void) { return 4242; }
