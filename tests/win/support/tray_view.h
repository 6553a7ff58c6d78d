// What the notification area shows: Wine draws the tray icons of a desktop without a task bar
// in a small window of its own; the icons are found in a capture of it by their pictures.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace support {

// The window that shows tray icons now (the stand-alone tray or a task bar), or nullptr.
HWND FindTrayWindow();

// The icon groups of the module file `modulePath`, among `iconIds`, that the notification
// area shows now: one id for each icon it shows, left to right (an icon shown twice, as a
// left-over of an ended program may be, is listed twice). Empty when nothing shows or the
// screen cannot be read.
std::vector<int> ShownTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds);

// Polls until exactly `wanted` shows.
bool WaitForTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds,
                      const std::vector<int>& wanted, DWORD timeoutMs = 20000);

} // namespace support
