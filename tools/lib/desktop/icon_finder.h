// Finding a program's icons on the screen by their pictures: the one way the Wine tests and the
// end-to-end helper read the notification area. Each icon group of the module is drawn as a
// notification area draws it, over black and over white; the pixels that come out alike are
// the icon's own and are compared with the screen, the see-through ones are not.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace desktop {

// 0x00RRGGBB pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

// The screen's pixels in a rectangle of screen coordinates.
bool CaptureScreen(const RECT& rect, Picture* picture);

// One way an icon group may be drawn at the notification area's icon size: "small", its own
// image of that size, or "scaled", its default image drawn smaller, as a notification area
// that keeps the program's icon handle draws it.
struct IconPicture {
    int id = 0;
    const char* how = "";
    Picture picture; // drawn over black
    std::vector<bool> own;
    int ownCount = 0;
};

// Both drawings of each group of `module` (loaded as a data file) at `size` pixels; the ids
// of groups the module lacks go to *missing. Drawings without a pixel of their own are left
// out: they would fit anywhere.
std::vector<IconPicture> IconPictures(HMODULE module, const std::vector<int>& ids, int size,
                                      std::vector<int>* missing);

// Two drawings of different groups that no screen could tell apart: their names in *which.
bool LookAlike(const std::vector<IconPicture>& pictures, std::string* which);

struct FoundIcon {
    int id;
    int x, y; // the icon's top-left pixel in the screen picture
    const char* how;
    std::vector<int> others; // other groups that fit the same place as well
};

// Every place in `area` of `screen` where a drawing shows: each of its own pixels that
// `hidden` (one flag a screen pixel; nullptr for none) does not mark has its colour, and at
// least half of its own pixels are in view. Top to bottom, left to right.
std::vector<FoundIcon> FindIcons(const Picture& screen, const std::vector<IconPicture>& pictures,
                                 const RECT& area, const std::vector<bool>* hidden = nullptr);

} // namespace desktop
