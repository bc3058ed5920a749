#pragma once
// Resource ids of splashpage.dll.

#define IDD_SPLASHPAGE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_FRAMES 1004
#define IDC_STATUS 1005

// "PNG" pictures: logo frames 169..198 (199 is one more frame, not shown), the night
// background and the wordmark.
#define IDB_LOGO_FIRST 169
#define IDB_LOGO_SPARE 199
#define IDB_BACKGROUND 200
#define IDB_WORDMARK 201
