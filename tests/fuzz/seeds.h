// The seed corpus (make_seeds.cpp): one input per edge case, each with what it is made to
// reach in the fuzz target. The corpus replay checks that the committed corpus is exactly
// these inputs and that each still reaches what it says, so that a change of the input format
// or of the target that leaves the seeds meaning something else fails instead of passing.
#pragma once
#include <string>
#include <vector>

namespace seeds {

// How far an input gets through the fuzz target's checks.
enum class Reach {
    Detection, // start-up refuses it, or its writes reach no key: detection's checks only
    Writes,    // no fault fires, and the reads and writes run with every check on
    Fault,     // the injected platform fault fires
};

const char* ReachName(Reach reach);

// The way detection takes to the keys it ends with, as the model works it out for the layout
// (whether a fault fires or not).
enum class Path {
    PciInstance, // Windows 95/98/Me: the PCI search's class instance, both keys opening
    Scan,        // the instance scan found both keys
    VideoKey,    // NT: a video candidate
    ServiceKey,  // a device key of the driver's service
    DeviceMap,   // a live device's key, named by the device map
    MapRefusal,  // the device map names live devices of other drivers only
    Refusal,     // no key, or on Windows 95/98/Me not both: start-up refuses
};

const char* PathName(Path path);

struct Seed {
    std::string name;
    std::string bytes;
    Reach reach;
    Path path;
};

// Every seed, in the order make_seeds writes them.
std::vector<Seed> Make();

// What the fuzz target's last input reached, and the way its detection took (fuzz_driver.cpp).
Reach LastReach();
Path LastPath();

} // namespace seeds
