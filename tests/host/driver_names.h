// The driver's value names by platform family and generation, written out letter for letter
// rather than taken from the product. Shared by the host and Wine tests.
#pragma once
#include "common/state.h"

#include <string>

struct Names {
    std::string d3dSwitch, d3dEnable, d3dQuality, oglSwitch, oglQuality, oglMode;
};
inline Names NamesFor(int os, LONG generation) {
    bool g23 = generation >= 23;
    if (os == Win9x)
        return {g23 ? "D3D_08285629" : "ANTIALIASFORCEENABLE",
                g23 ? "D3D_00762911" : "ANTIALIASENABLE",
                g23 ? "D3D_70835937" : "ANTIALIASQUALITY",
                "EnableFSAA",
                "FSAAQuality",
                "FSAAMode"};
    return {g23 ? "D3d_D3D_08285629" : "D3d_ANTIALIASFORCEENABLE",
            g23 ? "D3D_D3d_00762911" : "D3d_ANTIALIASENABLE",
            g23 ? "D3d_D3D_70835937" : "D3d_ANTIALIASQUALITY",
            "Ogl_EnableFSAA",
            "Ogl_FSAAQuality",
            "Ogl_FSAAMode"};
}
