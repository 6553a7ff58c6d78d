// What the notification area shows: Wine draws the tray icons of a desktop without a task bar
// in a small window of its own; the icons are found in a capture of it by their pictures.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace support {

// The window that shows tray icons (a task bar on the screen, else Wine's stand-alone tray,
// shown or hidden), or nullptr when there is none.
HWND FindTrayWindow();

// What the notification area shows now.
struct TrayReading {
    // False when there is no notification area or its pixels could not be read: then the
    // reading says nothing, not even that no icon shows; `failure` says why.
    bool read = false;
    std::string failure;
    // The icon groups of the module among the ids asked for, one id for each icon shown, left
    // to right (an icon shown twice, as a left-over of an ended program may be, is listed
    // twice). Empty when the area shows none of them.
    std::vector<int> icons;
};
TrayReading ReadTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds);

const DWORD TrayTimeoutMs = 20000;

// Polls until exactly `wanted` shows; fails (with the last reading's failure in *failure)
// when the time is up or no reading could be made.
bool WaitForTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds,
                      const std::vector<int>& wanted, DWORD timeoutMs = TrayTimeoutMs,
                      std::string* failure = nullptr);

// The windows the notification area draws its icons in, left to right: Wine gives each icon a
// child window of its stand-alone tray, in the shell's own process. Empty when the tray is
// another (a task bar), whose icons have no windows.
std::vector<HWND> TrayIconWindows();

// The tooltip the notification area shows while the cursor rests on an icon's window: the
// cursor is moved off the icons until no tooltip shows, then put on this one, and the text read
// from the tooltip once it shows. False when none showed in time.
bool ReadTrayTooltip(HWND iconWindow, std::string* text);

// A left button pressed on an icon's window, as the mouse would press it there: the
// notification area passes it on to the icon's owner with the icon's callback message.
bool PressOnTrayIcon(HWND iconWindow);

} // namespace support
