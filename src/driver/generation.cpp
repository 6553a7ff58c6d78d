#include "driver/driver.h"
#include "app/state.h"

// Placeholder until generation detection lands.
LONG MapDriverRelease(DWORD driverRelease) {
    return (LONG)driverRelease;
}

LONG DetectDriverGeneration() {
    return MapDriverRelease(12);
}
