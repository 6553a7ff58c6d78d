// The program's own words as its user meets them, written here once for the host and Wine
// tests rather than taken from the product.
#pragma once

namespace program_facts {

// The two refusals at start-up, each in a box titled "Velkari".
const char NoSettingsText[] =
    "Couldn't find any valid information about antialiasing in the system.\nIf you have just "
    "installed the drivers, please run a 3D application or the NVIDIA display properties from "
    "the control panel before running Velkari.";
const char WrongDriverText[] =
    "Wrong driver version. Only versions 5 and up are currently supported.";

} // namespace program_facts
