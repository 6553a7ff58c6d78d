/*
 * Places the dialog by plain arithmetic on cursor, size and screen width, kept apart from the
 * window calls that supply and apply the numbers.
 */
#include "dialog/dialog_parts.h"

void PlaceSettingsDialog(int cursorX, int cursorY, int width, int height, int screenWidth, int& x,
                         int& y) {
    y = cursorY - height - DialogCursorGap;
    if (y < DialogTopMargin)
        y = DialogTopMargin;
    x = cursorX - width / 2;
    // For a cursor at x = 1000, a width of 200 and a screen of 1024, the centred 900 becomes 824.
    if (x >= screenWidth - width)
        x = screenWidth - width;
    if (x < 0)
        x = 0;
}

void MoveSettingsDialog(HWND dialog) {
    // Zeroed first so that a failed query places from a known point, not from garbage.
    POINT cursor = {0, 0};
    RECT frame = {0, 0, 0, 0};
    GetCursorPos(&cursor);
    GetWindowRect(dialog, &frame);
    int x, y;
    PlaceSettingsDialog(cursor.x, cursor.y, frame.right - frame.left, frame.bottom - frame.top,
                        GetSystemMetrics(SM_CXSCREEN), x, y);
    SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
}
