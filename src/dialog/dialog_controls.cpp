#include "common/autostart.h"
#include "common/state.h"
#include "dialog/settings_dialog.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"

const int OglQualityCount = 4; // IDC_QUALITY_0 to IDC_QUALITY_3
const int D3DQualityCount = 8; // IDC_D3D_QUALITY_0 to IDC_D3D_QUALITY_7
const LONG FirstModeDialogGeneration = 12;

// A control the template lacks is left alone.
static void EnableControl(HWND dialog, int id, BOOL enable) {
    HWND control = GetDlgItem(dialog, id);
    if (control != NULL)
        EnableWindow(control, enable);
}

// Radio buttons start unchecked, so only ever checked; a value outside the group checks none.
static void CheckRadioOfGroup(HWND dialog, int firstId, int count, LONG value) {
    if (value < 0 || value >= count)
        return;
    SendDlgItemMessageA(dialog, firstId + (int)value, BM_SETCHECK, BST_CHECKED, 0);
}

void InitSettingsDialog(HWND dialog) {
    LONG d3d = 0;
    LONG ogl = 0;
    ReadD3DQuality(d3d);
    ReadOglQuality(ogl);

    EnableControl(dialog, IDC_QUALITY_3, TRUE);
    SendDlgItemMessageA(dialog, IDC_AUTOSTART, BM_SETCHECK,
                        IsAutostartEnabled() ? BST_CHECKED : BST_UNCHECKED, 0);
    CheckRadioOfGroup(dialog, IDC_QUALITY_0, OglQualityCount, ogl);

    if (DriverGeneration >= FirstModeDialogGeneration)
        return;
    if (OsFamily == Nt4) {
        // The NT 4 driver offers no Direct3D anti-aliasing quality.
        for (int q = 0; q < D3DQualityCount; q++)
            EnableControl(dialog, IDC_D3D_QUALITY_0 + q, FALSE);
        return;
    }
    CheckRadioOfGroup(dialog, IDC_D3D_QUALITY_0, D3DQualityCount, d3d);
}
