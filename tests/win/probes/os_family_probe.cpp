// Reports the platform family the program would work out, as its exit code.
#include "app/app.h"
#include "common/state.h"

int main() {
    DetectOsFamily();
    return OsFamily;
}
