#include "driver/driver.h"
#include "app/state.h"

// Placeholder until key discovery lands.
void DiscoverSettingsKeys() {
    Direct3DKeyPath[0] = 0;
    OpenGLKeyPath[0] = 0;
}
