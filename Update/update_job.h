#pragma once
// The update job's pure rules, with no Windows include so the native build tests and
// fuzzes them: reading the command-line JSON, the "isUpdate" truth rule, the host
// allow-list and the host that is connected, the installer's path on the host, the
// installer command line, the client's folder and the digest comparison.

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

// The update job: what this run of the updater is to do, made once at start-up (from the
// command line's JSON or the registry) and carried whole to the install flow.
struct UpdateJob {
    std::wstring host;                               // the update host as named; checked before every use
    std::wstring urlPath = L"vela/client/vela.exe";  // the installer's path on the host
    std::wstring version;                            // the version text the dialog shows
    std::wstring clientDirectory;  // the client's folder as the job names it ("pwd"); never started from
    std::wstring md5;              // the installer's expected digest; empty: not compared
    std::wstring installLocation;  // the installed client's folder from the registry
    bool isUpdate = false;
};

// Parses `utf8` with all of jsoncpp's features (comments, any root). False when the
// text is not JSON, when the reader gives up (nesting too deep), or when the root is
// a number, text, boolean or array: such a command line cannot name a job and is
// treated as a parse failure. A `null` root reads like `{}`, as the reader's own
// lookups of keys in a null value give null.
bool ReadJobJson(std::string_view utf8, JobJson& out);

// "isUpdate" truth: true for true, non-zero numbers, non-empty strings ("false"
// included), non-empty arrays and objects; false for false, null, 0, "" and empty
// containers. Exposed for tests through ReadJobJson.

// The allow-list. `host` is tested on a trimmed, lower-cased copy: allowed when it
// equals `defaultHost` or `domain`, or ends with "." + `domain` and is longer, and
// holds nothing but the letters a-z, digits, hyphens and dots. Anything else (a NUL,
// a slash, a backslash, "@", "%", ":", an inner blank, CR/LF) would let the text the
// connection or a URL parser sees differ from the name that was checked.
bool IsUpdateHostAllowed(std::wstring_view host, std::wstring_view defaultHost, std::wstring_view domain);
// The host as the allow-list tests it: blanks trimmed, A-Z lowered. The connection goes
// to exactly this name, never to the job's raw text.
std::wstring CanonicalUpdateHost(std::wstring_view host);

// Where a redirect points, resolved against the request that got it (always HTTPS
// to `currentHost`, path `currentPath`). `location` may be absolute ("https://h/p",
// with an optional ":port"), scheme-relative ("//h/p"), absolute-path ("/p") or
// relative ("p", against the current path's folder). The fragment is dropped. False
// when the text is not a URL this can read (no host, a bad port).
struct RedirectTarget {
    std::wstring scheme;  // lower case
    std::wstring host;    // as written in the location (userinfo and brackets kept)
    unsigned port = 443;
    std::wstring path;  // "/..." with the query
};
bool ResolveRedirect(std::wstring_view currentHost, std::wstring_view currentPath, std::wstring_view location,
                     RedirectTarget& out);

// The download's whole-number percentage, computed in 64 bits and clamped to 0..100
// (the bar's range): received bytes may exceed the announced total, and on the
// 32-bit build a message parameter cannot carry received * 100 / total.
int DownloadPercent(unsigned long long received, unsigned long total);

// Backslashes become slashes; a non-empty path gets a leading slash if it lacks one.
std::wstring NormalizeUrlPath(std::wstring path);

// Digest match: equal ignoring the case of A-Z; an empty computed digest never
// matches a non-empty expected one.
bool Md5Matches(std::wstring_view computed, std::wstring_view expected);

// The installer's command line: the installer path in double quotes, then the switches,
// each beginning with its blank: " /verysilent"; for an update without a known install
// location the desktop-icon task, for a manual installation the directory
// (`installDir`, the directory box's text + "\VELA"); and " /NORESTART" last, so a setup
// that wants a restart never reboots the machine by itself.
std::wstring InstallerCommandLine(const std::wstring& installerPath, bool isUpdate, const std::wstring& installLocation,
                                  const std::wstring& installDir);
// The folder the client is started from once the installer has run: for an update the
// folder the installer recorded (its uninstall entry, read again after the run), for a
// manual installation the directory the user chose. Never a folder the job names.
// Empty when there is none to use (nothing recorded, or not a full path): then nothing
// is started.
std::wstring ClientDirectory(bool isUpdate, const std::wstring& recordedLocation, const std::wstring& installDir);
// The client program in `clientDirectory` (plain concatenation: a folder that ends with
// a backslash gives a doubled one, which the system accepts).
std::wstring ClientProgram(const std::wstring& clientDirectory);
// The directory box's text as the install directory.
std::wstring InstallDirFromBox(const std::wstring& boxText);
// False when the box's text could change the installer's command line: it is put in
// double quotes there, so a double quote in it would close them and add switches.
bool InstallBoxTextIsSafe(std::wstring_view boxText);

}  // namespace update
