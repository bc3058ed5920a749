#pragma once
// The update job's pure rules, with no Windows include so the native build tests and
// fuzzes them: reading the command-line JSON, the "isUpdate" truth rule, the host
// allow-list, the installer's path on the host, the installer command line, the
// client directory and the digest comparison.

#include <string>
#include <string_view>

namespace update {

// The values a command-line JSON object gives, as UTF-8 text. Keys that are absent or
// null are empty; a JSON boolean yields "true"/"false"; a number, array or object
// where a text is expected counts as absent (the reader cannot make a path or host
// from it).
struct JobJson {
    std::string url;
    std::string host;
    std::string version;
    std::string pwd;
    std::string md5;
    bool isUpdate = false;
};

// Parses `utf8` with all of jsoncpp's features (comments, any root). False when the
// text is not JSON, when the reader gives up (nesting too deep), or when the root is
// not an object: such a command line cannot name a job and is treated as a parse
// failure.
bool ReadJobJson(std::string_view utf8, JobJson& out);

// "isUpdate" truth: true for true, non-zero numbers, non-empty strings ("false"
// included), non-empty arrays and objects; false for false, null, 0, "" and empty
// containers. Exposed for tests through ReadJobJson.

// The allow-list. `host` is tested on a trimmed, lower-cased copy: allowed when it
// equals `defaultHost` or `domain`, or ends with "." + `domain` and is longer. A host
// holding a NUL character is never allowed: the connection would use the text before
// the NUL, which is not the text that was checked.
bool IsUpdateHostAllowed(std::wstring_view host, std::wstring_view defaultHost, std::wstring_view domain);

// Backslashes become slashes; a non-empty path gets a leading slash if it lacks one.
std::wstring NormalizeUrlPath(std::wstring path);

// Digest match: equal ignoring the case of A-Z; an empty computed digest never
// matches a non-empty expected one.
bool Md5Matches(std::wstring_view computed, std::wstring_view expected);

// Where and how the installer runs.
struct InstallPlan {
    std::wstring commandLine;      // "<installer>" plus the switches
    std::wstring clientDirectory;  // working directory of the client started afterwards
    std::wstring clientProgram;    // clientDirectory + "\VELA.exe"
};
// `installDir` is the directory box's text + "\VELA" (manual installation only).
InstallPlan PlanInstall(const std::wstring& installerPath, bool isUpdate, const std::wstring& installLocation,
                        const std::wstring& pwd, const std::wstring& installDir);
// The directory box's text as the install directory.
std::wstring InstallDirFromBox(const std::wstring& boxText);

}  // namespace update
