// Shared by the host tests that make the settings dialog in the stand-in: the controls each
// template creates, which template a generation gets, and the frame the dialogs are given.
#pragma once
#include "resources/resource_ids.h"

#include <windows.h>

#include <vector>

namespace dialog_test {

// The controls with ids that each template creates.
inline std::vector<int> TemplateControls(int templateId) {
    std::vector<int> ids = {IDC_QUALITY_0, IDC_QUALITY_1, IDC_QUALITY_2};
    if (templateId == IDD_SETTINGS_MODES)
        ids.push_back(IDC_QUALITY_3);
    int d3dCount = templateId == IDD_SETTINGS_GEN6 ? 8 : templateId == IDD_SETTINGS_GEN5 ? 7 : 0;
    for (int q = 0; q < d3dCount; q++)
        ids.push_back(IDC_D3D_QUALITY_0 + q);
    ids.insert(ids.end(), {IDC_AUTOSTART, IDC_ABOUT, IDC_REMOVE});
    return ids;
}

inline int TemplateFor(LONG generation) {
    return generation == 5   ? IDD_SETTINGS_GEN5
           : generation == 6 ? IDD_SETTINGS_GEN6
                             : IDD_SETTINGS_MODES;
}

const RECT DialogFrame = {0, 0, 221, 176};

} // namespace dialog_test
