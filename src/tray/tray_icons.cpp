#include "tray/tray_icons.h"
#include "common/basics.h"
#include "common/state.h"
#include "common/text.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"

#include <shellapi.h>
#include <string.h>

namespace {
#if defined(_WIN32) && !defined(_WIN64)
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the first NOTIFYICONDATAA layout is 88 bytes");
#endif

const UINT ShownFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

struct IconRow {
    int iconResource;
    const char* tooltip;
    UINT callbackMessage;
};

// Switch band, by switch: [0] off, [1] on.
const IconRow Direct3DRows[] = {
    {IDI_D3D_OFF, "Turn Direct3D Anti-aliasing On", TRAYMSG_D3D_OFF},
    {IDI_D3D_ON, "Turn Direct3D Anti-aliasing Off", TRAYMSG_D3D_ON},
};
const IconRow OpenGLRows[] = {
    {IDI_OGL_OFF, "Turn OpenGL Anti-aliasing On", TRAYMSG_OGL_OFF},
    {IDI_OGL_ON, "Turn OpenGL Anti-aliasing Off", TRAYMSG_OGL_ON},
};

// Mode band: the base text, then one suffix per AaMode.
const char ModeTooltip[] = "Toggle Anti-aliasing Mode";
const IconRow ModeRows[] = {
    {IDI_MODE_NONE, " (No AA)", TRAYMSG_MODE_NONE},
    {IDI_MODE_2X, " (2x AA)", TRAYMSG_MODE_2X},
    {IDI_MODE_4X, " (4x AA)", TRAYMSG_MODE_4X},
    {IDI_MODE_QUINCUNX, " (Quincunx AA)", TRAYMSG_MODE_QUINCUNX},
};
static_assert(COUNT_OF(ModeRows) == AaModeCount, "a row for every mode");
// A quality the driver holds that is none of the four modes: claim none of their pictures.
// Every mode message acts alike, so a click still steps to the next mode.
const IconRow UnknownModeRow = {IDI_APP, " (Unknown AA)", TRAYMSG_MODE_NONE};

const IconRow& ModeRow(LONG mode) {
    if (mode < 0 || mode >= AaModeCount)
        return UnknownModeRow;
    return ModeRows[mode];
}

// A record for one icon; a delete carries only the ids.
void FillRecord(NOTIFYICONDATAA& record, UINT id, const IconRow* row, const char* baseText) {
    memset(&record, 0, sizeof(record));
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = hiddenWindow;
    record.uID = id;
    if (row == NULL)
        return;
    record.uFlags = ShownFlags;
    record.uCallbackMessage = row->callbackMessage;
    record.hIcon = LoadIconA(moduleInstance, MAKEINTRESOURCEA(row->iconResource));
    // Every text of the tables fits; one that did not would be left out, not cut. Either way the
    // field's last byte stays the zero that the record was cleared to.
    if (CopyText(record.szTip, TrayTooltipSize, baseText))
        AppendText(record.szTip, TrayTooltipSize, row->tooltip);
}

void UpdateModeIcon(LONG mode, DWORD action) {
    NOTIFYICONDATAA record;
    FillRecord(record, TRAYID_MODE, action == NIM_DELETE ? NULL : &ModeRow(mode), ModeTooltip);
    Shell_NotifyIconA(action, &record);
}

void UpdateSwitchIcons(LONG d3d, LONG ogl, DWORD action) {
    bool deleting = action == NIM_DELETE;
    // Windows NT 4 shows the OpenGL switch alone.
    bool withDirect3D = OsFamily != Nt4;
    NOTIFYICONDATAA direct3D;
    if (withDirect3D)
        FillRecord(direct3D, TRAYID_D3D, deleting ? NULL : &Direct3DRows[d3d != 0], "");
    NOTIFYICONDATAA openGL;
    FillRecord(openGL, TRAYID_OGL, deleting ? NULL : &OpenGLRows[ogl != 0], "");
    Shell_NotifyIconA(action, &openGL);
    if (withDirect3D)
        Shell_NotifyIconA(action, &direct3D);
}

// The AaMode behind a Direct3D switch just read: none while it is off, else the quality.
LONG ReadModeOfSwitch(LONG d3d) {
    if (d3d == 0)
        return 0;
    LONG quality;
    ReadD3DQuality(quality);
    return quality;
}
} // namespace

void UpdateTrayIcons(LONG d3d, LONG ogl, DWORD action) {
    if (InModeBand())
        UpdateModeIcon(d3d, action);
    else
        UpdateSwitchIcons(d3d, ogl, action);
}

void RemoveTrayIcons() {
    // A round for each mode an icon can show (the third in the mode band alone): a delete names
    // only the current band's ids, so the first round removes them all and the later ones find
    // nothing and fail quietly. They are kept so that the shell gets the calls it always got.
    UpdateTrayIcons(0, 0, NIM_DELETE);
    UpdateTrayIcons(1, 1, NIM_DELETE);
    if (InModeBand())
        UpdateTrayIcons(2, 2, NIM_DELETE);
    UpdateTrayIcons(3, 3, NIM_DELETE);
}

void InitTrayIcons() {
    // An add fails for an icon the notification area still holds (a new one can announce
    // itself while it holds ours), so whatever of ours is there goes first.
    RemoveTrayIcons();
    LONG d3d;
    LONG ogl;
    ReadAaSwitches(d3d, ogl);
    if (InModeBand()) {
        LONG mode = ReadModeOfSwitch(d3d);
        // With the Direct3D switch off the OpenGL switch is recorded as read.
        if (d3d != 0)
            ogl = mode;
        d3d = mode;
    }
    UpdateTrayIcons(d3d, ogl, NIM_ADD);
    ShownState.d3d = d3d;
    ShownState.ogl = ogl;
}

LONG ReadCurrentMode() {
    LONG d3d;
    LONG ogl;
    ReadAaSwitches(d3d, ogl);
    return ReadModeOfSwitch(d3d);
}

// The mode after the registry's present one. A quality the driver holds that is none of the
// four modes still steps forward (7 gives 0); a negative one starts the cycle again at no
// anti-aliasing, so that only modes 0 to 3 are ever written. mode % 4 first keeps mode + 1
// from overflowing.
static LONG NextMode(LONG mode) {
    if (mode < 0)
        return 0;
    return (mode % AaModeCount + 1) % AaModeCount;
}

void StepMode() {
    SetAaMode(NextMode(ReadCurrentMode()));
}

// The qualities first and the switches last, so that the driver's last word is on or off for a
// mode already stored; the icon shows the mode between, once both qualities are written.
void SetAaMode(LONG mode) {
    // Both are written whatever the first one's result.
    bool oglQualityHeld = WriteOglQuality(mode);
    bool qualitiesHeld = WriteD3DQuality(mode) && oglQualityHeld;
    UpdateTrayIcons(mode, mode, NIM_MODIFY);
    AaSwitches readBack = WriteAaSwitches(mode, mode);
    if (qualitiesHeld && (readBack.d3d != 0) == (mode != 0))
        return;
    // A quality was refused, or the switch read back is not the mode's (the key is gone, or a
    // value was refused): show the mode the registry holds, as the poll would, rather than one
    // nothing stored.
    LONG held = ReadCurrentMode();
    ShownState.d3d = held;
    ShownState.ogl = held;
    UpdateTrayIcons(held, held, NIM_MODIFY);
}
