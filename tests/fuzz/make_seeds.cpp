// The seed corpus: one input per edge case of detection, reading and writing, in the format of
// scenario.h, each with what it is made to reach (seeds.h). write_seeds.cpp writes them out.
#include "seeds.h"

#include "scenario.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using namespace scenario;
using seeds::Path;
using seeds::Reach;

namespace {
// The fuzz target reports one of these after each run. It answers Detection when start-up refuses,
// and also when the run goes through the writes but no settings key opens for them. A fault that
// fired is reported as Fault however far the run got.
const Reach DetectionOnly = Reach::Detection;
const Reach Writes = Reach::Writes;
const Reach FaultFires = Reach::Fault;

// Filled by Add in the order the functions below run. Make empties it first and hands out a copy,
// so a second call doesn't return the seeds twice.
std::vector<seeds::Seed> made;

// The way a seed expects is the one its registry layout leads to. The fuzz target takes it from
// its model, not from the paths detection left, so a seed whose injected fault fires still names
// the way a run without the fault would go.
const Path ViaPci = Path::PciInstance;
const Path ViaScan = Path::Scan;
const Path ViaVideo = Path::VideoKey;
const Path ViaService = Path::ServiceKey;
const Path ViaMap = Path::DeviceMap;
const Path MapRefused = Path::MapRefusal;
const Path NoKey = Path::Refusal;

// Takes the writer's bytes as they are at the call, so a machine must be complete before it is
// added. The way says how a key is found, not which: when two keys could be found the same way,
// the fuzz target's comparison with its model tells them apart.
void Add(const std::string& name, const Writer& writer, Reach reach, Path path) {
    made.push_back({name, writer.Bytes(), reach, path});
}

// The numbers double as indices into FamilyNames. The fuzz target turns 0 into Windows 98 (4.10),
// 1 into NT 4.0 and 2 into NT 5.1.
const uint8_t Families[] = {0, 1, 2};
const char* const FamilyNames[] = {"win9x", "nt4", "nt5"};
// A file version's fourth number per generation, oldest first, inside its range rather than
// at its edge (the host tests try the edges). A generation added to the driver facts needs
// its number here: CheckGenerationVersions stops the seeds until it has one.
const uint16_t GenerationVersions[] = {512, 777, 1241, 2183, 4523};
// Parallel to GenerationVersions: a version divided by 100 gives the release that decides the
// generation, so 777 is release 7 and lands in gen6, and 1241 is release 12 and lands in gen12.
const char* const GenerationNames[] = {"gen5", "gen6", "gen12", "gen21", "gen23"};
// WorkingMachines and StoredValues index both arrays with one number. This catches a missing name
// at compile time; the match with the driver facts is tested at run time, below.
static_assert(std::size(GenerationVersions) == std::size(GenerationNames));

// Tests both the count and the order: entry g must fall in generation g of the driver facts.
// Without it a seed called gen21 could exercise another generation and still pass.
void CheckGenerationVersions() {
    bool same = std::size(GenerationVersions) == driver_facts::Generations.size();
    // The loop condition includes the size comparison, so Generations is not indexed when its
    // length differs, and the first mismatch ends the loop.
    for (size_t g = 0; same && g < std::size(GenerationVersions); g++)
        same = driver_facts::GenerationOfRelease(GenerationVersions[g] / 100) ==
               driver_facts::Generations[g];
    if (!same) {
        std::fprintf(stderr, "make_seeds: GenerationVersions must name one fourth number for "
                             "each generation of the driver facts, in their order\n");
        std::abort();
    }
}

// The defaults ask for both switches on, quality 1 and mode 2, with a readable driver file.
// Callers that want another file mode, a directory length or a fault set those fields on the
// returned header before they build a Writer from it.
Header MakeHeader(uint8_t family, uint16_t version, uint8_t d3d = 1, uint8_t ogl = 1,
                  uint8_t quality = 1, uint8_t mode = 2) {
    Header header;
    header.family = family;
    header.fileMode = WithVersion;
    header.versionLow = version;
    header.versionHigh = 0x000E;
    header.d3d = d3d;
    header.ogl = ogl;
    header.quality = quality;
    header.mode = mode;
    return header;
}

// A Win9x adapter at PCI with its class instance keys, holding some driver values.
Writer& Win9xAdapter(Writer& w, const std::string& driver, uint8_t instance) {
    // The instance number at the end of `driver` and the `instance` argument must agree, or the
    // PCI entry points away from the settings keys made below. "Display\\0001" goes with 1.
    w.Pci("VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2", "BUS_01&DEV_00&FUNC_00",
          "NVIDIA GeForce2 MX/MX 400", driver);
    // Type 4 is REG_DWORD, the type in which the fuzz target expects numbers on this family; the
    // last argument is the instance number. The switches start at 0, so turning them on changes
    // the registry.
    w.Dword(InstanceDirect3D, "", driver_facts::Win9xNames.d3dSwitch, 0, 4, instance);
    w.Dword(InstanceDirect3D, "", driver_facts::Win9xNames.d3dQuality, 1, 4, instance);
    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglSwitch, 0, 4, instance);
    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglMode, 0, 4, instance);
    return w;
}

// Without a description the key names no device, which matters to the search: such a key is taken
// untested when it is listed last, but not when a later key follows it.
Writer& NtVideoAdapter(Writer& w, const std::string& adapter, const std::string& description = "") {
    w.Key(Video, adapter);
    // The value is left out altogether for an empty description, because a description that names
    // another device rules the key out, while a missing one does not.
    if (!description.empty())
        w.Value(Video, adapter + "\\0000", "Device Description", 1, description + '\0');
    // On NT the Direct3D and OpenGL values share one key, and numbers are stored as REG_BINARY
    // (type 3) of 4 bytes.
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.d3dSwitch, 0, 3);
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.oglSwitch, 0, 3);
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.oglMode, 3, 3);
    return w;
}

// Crosses 5 generations, 4 modes and 3 families into 60 ordinary machines that are expected to get
// through the writes.
void WorkingMachines() {
    for (size_t g = 0; g < std::size(GenerationVersions); g++) {
        for (uint8_t mode = 0; mode < 4; mode++) {
            for (uint8_t family : Families) {
                // The requests vary with the mode: 0 asks for both switches off, 1 and 3 for both
                // on, and 2 for Direct3D on with OpenGL off. From generation 12 that last request
                // must still read back with OpenGL on.
                Writer w(
                    MakeHeader(family, GenerationVersions[g], mode != 0, mode & 1, mode, mode));
                if (family == 0) {
                    Win9xAdapter(w, "Display\\0001", 1);
                    // A second instance beside the one the PCI entry names: the writes go to every
                    // instance key that opens, not just to the pair that detection chose.
                    w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
                    // Instance 0 has an OpenGL quality and instance 1 has none. Below generation
                    // 12, turning OpenGL on, as in modes 1 and 3, must keep the 2 here and store
                    // the default 1 there.
                    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 2, 4, 0);
                } else {
                    // The single video subkey has no description, so it is taken for being listed
                    // last.
                    NtVideoAdapter(w, "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
                }
                Add(std::string(FamilyNames[family]) + "-" + GenerationNames[g] + "-mode" +
                        std::to_string(mode),
                    w, Writes, family == 0 ? ViaPci : ViaVideo);
            }
        }
    }
}

// Windows 95/98/Me machines for the two ways to an instance: through the adapter's "Driver" value
// under Enum\PCI, and, when that leads to no usable pair of keys, through a scan of the instances.
void Win9xDiscovery() {
    uint16_t v = GenerationVersions[2];
    {
        Writer w(MakeHeader(0, v));
        // The number is hexadecimal and the class name may have any letter case: 000a is instance
        // 10, where the keys are.
        w.Pci("DEV_A", "INST", "NVIDIA GeForce4 Ti", "DISPLAY\\000a");
        w.Key(InstanceDirect3D, "", 10).Key(InstanceOpenGL, "", 10);
        Add("win9x-driver-upper-case-hex", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        // With no digits after the backslash the number counts as 0, so instance 0 is still
        // reached through PCI. The lower-case description must match too.
        w.Pci("DEV_A", "INST", "quadro fx", "Display\\");
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-without-number", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        // The class is not Display, so this value is not used even though instance 1's keys exist,
        // and the scan has to find them.
        w.Pci("DEV_A", "INST", "NVIDIA GeForce", "Monitor\\0001");
        w.Key(InstanceDirect3D, "", 1).Key(InstanceOpenGL, "", 1);
        // Half pairs around the complete one: instance 2 has a Direct3D key without OpenGL, and
        // instance 0 the reverse.
        w.Key(InstanceDirect3D, "", 2).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-not-display", w, Writes, ViaScan);
    }
    {
        Writer w(MakeHeader(0, v));
        // This instance's description names the driver, but there is no "Driver" value to follow,
        // so the search must go on to I2 instead of giving up.
        w.Value(EnumPci, "DEV_A\\I1", "DeviceDesc", 1, std::string("NVIDIA GeForce") + '\0');
        w.Pci("DEV_A", "I2", "GeForce 256", "Display\\0002");
        w.Pci("DEV_B", "I1", "GeForce 3", "Display\\0003");
        // Instance 0 has keys as well, so taking the missing "Driver" value for number 0 would
        // open a real pair and show up as a different choice.
        for (uint8_t n : {0, 2, 3})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-driver-missing-then-usable", w, Writes, ViaPci);
    }
    {
        // The first usable "Driver" value of the device decides, not the last.
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0001");
        w.Pci("DEV_A", "I2", "Quadro", "Display\\0002");
        for (uint8_t n : {1, 2})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-two-usable-instances", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        // The descriptions are 57 + 6 = 63 and 55 + 7 = 62 characters long, with the matching word
        // at the very end, so one that is cut short no longer matches. Keys exist for both
        // instances, so either choice could go through.
        w.Pci("DEV_A", "I1", std::string(57, 'q') + "quadro", "Display\\0001");
        w.Pci("DEV_A", "I2", std::string(55, 'x') + "geforce", "Display\\0002");
        for (uint8_t n : {1, 2})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-description-63-and-62", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0005");
        // The instance named at PCI has a Direct3D key but no OpenGL key. Half a pair is not
        // enough, so the scan decides; instance 1 is the one with both.
        w.Key(InstanceDirect3D, "", 5);
        w.Key(InstanceDirect3D, "", 1).Key(InstanceDirect3D, "", 3).Key(InstanceOpenGL, "", 1);
        Add("win9x-pci-keys-missing-scan-decides", w, Writes, ViaScan);
    }
    {
        Writer w(MakeHeader(0, v));
        // Direct3D keys alone leave the OpenGL path empty, and start-up refuses unless both paths
        // are found.
        for (uint8_t n : {1, 3})
            w.Key(InstanceDirect3D, "", n);
        Add("win9x-scan-no-opengl", w, DetectionOnly, NoKey);
    }
    {
        Writer w(MakeHeader(0, v));
        // Hexadecimal 40 is 64, one past the instances 0 to 63 that the fuzz target goes through,
        // yet the PCI entry may still name it. Instance 63, the last of that range, has keys too.
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0040");
        w.Key(InstanceDirect3D, "", 0x40).Key(InstanceOpenGL, "", 0x40);
        w.Key(InstanceDirect3D, "", 0x3F).Key(InstanceOpenGL, "", 0x3F);
        Add("win9x-instance-64-and-63", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        // Nine F digits need more than 32 bits, and 12345678 fits but has no keys. Neither may end
        // up at instance 0, whose keys are there for the scan to find.
        w.Pci("DEV_A", "I1", "GeForce", "Display\\FFFFFFFFF");
        w.Pci("DEV_A", "I2", "GeForce", "Display\\12345678");
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-huge-number", w, Writes, ViaScan);
    }
    {
        Writer w(MakeHeader(0, v));
        // Under Enum\PCI these names make paths of more than 255 characters: 9 + 254 + 3 = 266 for
        // this one. All three entries are expected to be passed over, although the instances they
        // name have keys.
        w.Pci(std::string(254, 'D'), "I1", "GeForce", "Display\\0001");
        w.Pci(std::string(255, 'E'), "I1", "GeForce", "Display\\0002");
        w.Pci("DEV_A", std::string(255, 'I'), "GeForce", "Display\\0003");
        for (uint8_t n : {1, 2, 3})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-long-subkey-names", w, Writes, ViaScan);
    }
    {
        Writer w(MakeHeader(0, v));
        Win9xAdapter(w, "Display\\0001", 1);
        // A key denied write access does not count as usable, so the PCI entry leads nowhere and
        // the scan turns to the pair at instance 0.
        w.Deny(InstanceDirect3D, "", 1);
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-settings-key-denied", w, Writes, ViaScan);
    }
    {
        Writer w(MakeHeader(0, GenerationVersions[1]));
        Win9xAdapter(w, "Display\\0000", 0);
        w.Key(InstanceDirect3D, "", 1).Key(InstanceOpenGL, "", 1);
        w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 2, 4, 1);
        // Eight bytes do not fit a 4-byte number, so turning OpenGL on replaces this quality with
        // the default 1, while the readable 2 in instance 1 stays.
        w.Value(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 3, std::string(8, '\x02'),
                0);
        // One byte of REG_BINARY where a 4-byte REG_DWORD belongs. It takes the place of the 0
        // that Win9xAdapter stored, since the records are applied in order.
        w.Value(InstanceDirect3D, "", driver_facts::Win9xNames.d3dSwitch, 3, "\x02", 0);
        Add("win9x-gen6-two-instances-odd-sizes", w, Writes, ViaPci);
    }
}

// NT machines for the video keys and the service keys, without a device map. The same layouts are
// made for both NT families; the version gives the newest generation.
void NtDiscovery() {
    uint16_t v = GenerationVersions[4];
    for (uint8_t family : {1, 2}) {
        std::string f = FamilyNames[family];
        {
            Writer w(MakeHeader(family, v));
            // B is listed last but has no 0000 key below it. Detection still names that path, so
            // the way is a video key, but no write can open it and the reach stays at detection.
            NtVideoAdapter(w, "A").Key(Video, "B");
            Add(f + "-video-last-subkey-missing-key", w, DetectionOnly, ViaVideo);
        }
        {
            Writer w(MakeHeader(family, v));
            // A video root that opens but has no subkeys ends the search in a refusal; the
            // matching service key is not a way out.
            w.Key(Video, "");
            w.Value(ServiceNv4, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-video-without-subkeys", w, DetectionOnly, NoKey);
        }
        {
            Writer w(MakeHeader(family, v));
            // The explicit length keeps the terminating zero, at which a plain literal would end:
            // 9 characters and the zero make 10. As nv4's Device0 names another device, the
            // GeForce under nv must not rescue the search.
            w.Value(ServiceNv4, "Device0", "Device Description", 1, std::string("RIVA TNT2\0", 10));
            w.Value(ServiceNv, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-service-nv4-no-match", w, DetectionOnly, NoKey);
        }
        {
            Writer w(MakeHeader(family, v));
            w.Value(ServiceNv, "Device3", "Device Description", 1, "NVIDIA Quadro");
            // Ten device numbers, 0 to 9, are tried for each of the two services, so Device10 is
            // out of range and Device3 has to be the one found.
            w.Value(ServiceNv, "Device10", "Device Description", 1, "NVIDIA Quadro");
            // The switch is already on in the newest generation's spelling, so the start-up reads
            // have something other than an absent value to report.
            w.Dword(ServiceNv, "Device3", driver_facts::NtGen23Names.d3dSwitch,
                    driver_facts::Gen23SwitchOn, 3);
            Add(f + "-service-nv-device3", w, Writes, ViaService);
        }
        {
            // The last of the 20 service keys tried.
            Writer w(MakeHeader(family, v));
            w.Value(ServiceNv, "Device9", "Device Description", 1, "GeForce FX 5200");
            Add(f + "-service-nv-device9", w, Writes, ViaService);
        }
        {
            // Both services have a matching device 1: the nv4 one comes first.
            Writer w(MakeHeader(family, v));
            w.Value(ServiceNv, "Device1", "Device Description", 1, "GeForce");
            w.Value(ServiceNv4, "Device1", "Device Description", 1, "Quadro");
            Add(f + "-service-nv4-before-nv", w, Writes, ViaService);
        }
        // Other display devices beside the adapter, each naming itself.
        auto device = [](Writer& w, const std::string& name, const std::string& description) {
            // Makes a key that opens and names a device but holds none of the driver's values,
            // unlike NtVideoAdapter.
            w.Value(Video, name + "\\0000", "Device Description", 1, description + '\0');
        };
        {
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            // A key that names the driver wins over the one listed last, which names another
            // device.
            NtVideoAdapter(w, "B", "NVIDIA GeForce4 Ti 4600");
            device(w, "C", "RDPDD Chained DD");
            Add(f + "-video-driver-in-the-middle", w, Writes, ViaVideo);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A", "NVIDIA Quadro4 900 XGL");
            device(w, "B", "GEFORCE mirror, denied");
            // B's description matches, but a key that does not open cannot be taken. C has no 0000
            // key and D names another device, which leaves A.
            w.Deny(Video, "B\\0000");
            w.Key(Video, "C");
            device(w, "D", "RDPDD Chained DD");
            Add(f + "-video-driver-first-denied-and-missing-between", w, Writes, ViaVideo);
        }
        {
            Writer w(MakeHeader(family, v));
            // A has no description, and as it isn't listed last it is not taken on trust. B is
            // last but names another maker's card, so the service keys are asked.
            NtVideoAdapter(w, "A");
            device(w, "B", "Matrox Millennium G450");
            w.Value(ServiceNv, "Device3", "Device Description", 1, "NVIDIA GeForce4 Ti 4600");
            Add(f + "-video-names-others-service-decides", w, Writes, ViaService);
        }
        {
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            device(w, "B", "RDPDD Chained DD");
            Add(f + "-video-names-others-refused", w, DetectionOnly, NoKey);
        }
        {
            // The last key names no device: it is taken untested, the service key unasked.
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            NtVideoAdapter(w, "B");
            w.Value(ServiceNv4, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-video-last-undescribed", w, Writes, ViaVideo);
        }
        // The last key's description, 63 bytes without a zero and 64: the first names the
        // driver, the second cannot be read, so the adapter listed before it is taken.
        for (size_t length : {63, 64}) {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A", "NVIDIA GeForce4 Ti 4600");
            NtVideoAdapter(w, "B");
            // The filler puts "GeForce" in the last 7 bytes, 56 + 7 = 63 or 57 + 7 = 64, so the
            // match depends on reading the description to its very end.
            w.Value(Video, "B\\0000", "Device Description", 1,
                    std::string(length - 7, 'q') + "GeForce");
            Add(f + "-video-last-description-" + std::to_string(length), w, Writes, ViaVideo);
        }
        // The video root, the backslash and "\\0000" add 44 characters: 211 + 44 = 255 still fits,
        // 212 makes 256.
        for (size_t length : {211, 212, 255}) {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, std::string(length, 'V'));
            // A candidate path of 256 characters or more does not fit.
            Add(f + "-video-subkey-" + std::to_string(length), w,
                length == 211 ? Writes : DetectionOnly, length == 211 ? ViaVideo : NoKey);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A");
            // A video root that does not open is treated differently from an empty one: the search
            // goes on to the service keys.
            w.Deny(Video, "");
            w.Value(ServiceNv4, "Device1", "Device Description", 1, "geforce fx");
            Add(f + "-video-root-denied", w, Writes, ViaService);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A");
            // Twice the size of the number the reads expect. After the mode sequence the fuzz
            // target requires exactly 4 bytes in its place.
            w.Value(Video, "A\\0000", driver_facts::NtGen23Names.d3dSwitch, 3,
                    std::string(8, '\x90'));
            w.Dword(Video, "A\\0000", driver_facts::NtNames.oglSwitch, 1, 3);
            Add(f + "-eight-byte-switch", w, Writes, ViaVideo);
        }
        {
            // Asks for quality 7, outside the modes 0 to 3: below generation 12 the fuzz target
            // expects the number stored as asked.
            Writer w(MakeHeader(family, GenerationVersions[1], 1, 1, 7, 0));
            NtVideoAdapter(w, "A");
            // Five bytes are one too many for a readable quality, so turning OpenGL on must
            // replace it with the default 1 instead of keeping it.
            w.Value(Video, "A\\0000", driver_facts::NtNames.oglQuality, 3, std::string(5, '\x01'));
            Add(f + "-gen6-long-opengl-quality", w, Writes, ViaVideo);
        }
    }
}

void Generations() {
    // Both sides of each limit, as the last two digits are dropped: 599 is release 5 and 600 is
    // release 6. 65535 is the largest number the 16-bit field holds.
    const uint16_t boundaries[] = {0, 499, 500, 599, 600, 999, 1000, 1999, 2000, 2299, 2300, 65535};
    for (uint16_t version : boundaries) {
        Writer w(MakeHeader(2, version));
        NtVideoAdapter(w, "A");
        // Below generation 5 start-up refuses.
        Add("version-" + std::to_string(version), w, version < 500 ? DetectionOnly : Writes,
            ViaVideo);
    }
    for (uint8_t mode : {NoFile, NoVersionResource, WithVersionAndSlash}) {
        // Without a readable version the generation is expected to be 12. Release 5 differs from
        // that, so the mode with a trailing backslash shows whether the file was really found.
        Header header = MakeHeader(0, GenerationVersions[0]);
        header.fileMode = mode;
        Writer w(header);
        Win9xAdapter(w, "Display\\0000", 0);
        Add("file-mode-" + std::to_string(mode), w, Writes, ViaPci);
    }
    // The fuzz target puts "C:\\" before that many letters and stretches lengths above 250
    // tenfold: 230 gives a directory of 233 characters, 255 one of 303. The run must reach the
    // writes whether or not the version can be read.
    for (uint8_t length : {230, 242, 243, 244, 250, 255}) {
        Header header = MakeHeader(2, GenerationVersions[3]);
        header.systemDirectoryLength = length;
        Writer w(header);
        NtVideoAdapter(w, "A");
        Add("system-directory-" + std::to_string(length), w, Writes, ViaVideo);
    }
    // Windows 95/98/Me: a directory in which the driver file's path fits and version.dll's,
    // one character longer, does not.
    for (uint8_t length : {244, 245}) {
        Header header = MakeHeader(0, GenerationVersions[4]);
        // With version.dll the path has 3 + 244 + 1 + 11 = 259 characters, which fits; 245 makes
        // 260, which does not.
        header.systemDirectoryLength = length;
        Writer w(header);
        Win9xAdapter(w, "Display\\0000", 0);
        Add("win9x-system-directory-" + std::to_string(length), w, Writes, ViaPci);
    }
}

// Names passed over before the adapter, and a "Driver" value of another type without its
// zero; the second device is never examined.
void Win9xNames() {
    uint16_t v = GenerationVersions[2];
    {
        Writer w(MakeHeader(0, v));
        // Neither another model's name nor the maker's name alone counts as the driver's. Both
        // entries name instance 1, whose keys exist, so a false match would be seen in the choice.
        w.Pci("DEV_A", "0000", "RIVA TNT2", "Display\\0001");
        w.Pci("DEV_A", "I1", "NVIDIA", "Display\\0001");
        w.Pci("DEV_B", "I1", "NVIDIA Quadro4 900 XGL", "Display\\003F");
        for (uint8_t n : {1, 0x3F})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-names-passed-over", w, Writes, ViaPci);
    }
    {
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "I1", "QUADRO", "Monitor");
        // Replaces the "Monitor" that the PCI record has just stored: records are applied in
        // order, so this must come after it. The value is usable despite its REG_BINARY type and
        // missing zero.
        w.Value(EnumPci, "DEV_A\\I1", "Driver", 3, "Display\\0002");
        w.Pci("DEV_B", "I1", "geforce", "Display\\0003");
        for (uint8_t n : {2, 3})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-driver-binary-unterminated", w, Writes, ViaPci);
    }
}

// Every catalogue value of both spellings stored before the writes, which leave those of
// the other spelling as they were; beside them the start-with-Windows entry.
void StoredValues() {
    for (uint8_t family : {0, 2}) {
        // Versions 2 and 4 are generations 12 and 23, which use different spellings of the value
        // names.
        for (int g : {2, 4}) {
            Writer w(MakeHeader(family, GenerationVersions[g], 1, 0, 3, 1));
            uint8_t type = family == 0 ? 4 : 3; // REG_DWORD, REG_BINARY
            // On NT both anchors lead to the same key, "A\\0000", while Windows 95/98/Me keeps
            // Direct3D and OpenGL apart.
            Anchor d3d = family == 0 ? InstanceDirect3D : Video;
            Anchor ogl = family == 0 ? InstanceOpenGL : Video;
            std::string key = family == 0 ? "" : "A\\0000";
            if (family == 0)
                Win9xAdapter(w, "Display\\0001", 1);
            for (const driver_facts::Names* names :
                 family == 0
                     ? std::vector<const driver_facts::Names*>{&driver_facts::Win9xNames,
                                                               &driver_facts::Win9xGen23Names}
                     : std::vector<const driver_facts::Names*>{&driver_facts::NtNames,
                                                               &driver_facts::NtGen23Names}) {
                // Both passes store the same number for the same role, so a name that the two
                // spellings share ends up the same whichever pass comes last.
                w.Dword(d3d, key, names->d3dSwitch, 8, type, 1);
                w.Dword(d3d, key, names->d3dEnable, 2, type, 1);
                w.Dword(d3d, key, names->d3dQuality, 3, type, 1);
                w.Dword(ogl, key, names->oglSwitch, 1, type, 1);
                w.Dword(ogl, key, names->oglQuality, 4, type, 1);
                w.Dword(ogl, key, names->oglMode, 2, type, 1);
            }
            w.Value(RunKey, "", "Velkari", 1, std::string("C:\\Velkari.exe") + '\0');
            Add(std::string(FamilyNames[family]) + "-" + GenerationNames[g] + "-values-stored", w,
                Writes, family == 0 ? ViaPci : ViaVideo);
        }
    }
}

// ---- The device map (NT) ----

const uint8_t RegSz = 1, RegExpandSz = 2, RegBinary = 3, RegDword = 4, RegMultiSz = 7;
// Map entries give a key by its kernel path, in which this prefix stands for HKEY_LOCAL_MACHINE;
// the rest is a key path as the other seeds use it.
const std::string MachinePrefix = driver_facts::MachinePathPrefix;

// A device's key below the video root ("NAME\0000"), holding the values the writes go to, and
// the display drivers and description given.
Writer& Device(Writer& w, const std::string& name, const std::vector<std::string>& drivers,
               const std::string& description = "") {
    NtVideoAdapter(w, name, description);
    // No names means no value at all. A value that is present but empty is a case of its own,
    // tried in the listings below.
    if (!drivers.empty())
        w.Drivers(Video, name + "\\0000", RegMultiSz, drivers);
    return w;
}

// The device map's entry `number` naming a device's key below the video root.
Writer& Entry(Writer& w, uint8_t number, const std::string& name,
              const std::string& prefix = MachinePrefix, uint8_t type = RegSz) {
    // Stores only the entry: the key it names may be missing or denied, which some seeds rely on.
    // The fuzz target adds the terminating zero to the text.
    return w.Map(number, type, prefix, Video, name + "\\0000");
}

// A machine after card swaps, as the tests lay it out: Wine's own adapter "W" listed last and
// entered first in the map, with no display driver and no description, and a stale key of
// an earlier GeForce "S", in no map entry, that the search without the map would take.
Writer Swapped(uint16_t faultAt = 0) {
    Header header = MakeHeader(2, GenerationVersions[4]);
    header.faultAt = faultAt;
    Writer w(header);
    // The name is "DriverDesc", not the "Device Description" that the searches go by, so the key
    // opens but says nothing about whose it is.
    w.Value(Video, "W\\0000", "DriverDesc", RegSz, std::string("Wine Adapter") + '\0');
    Entry(w, 0, "W");
    // With S in place, a seed expecting ViaVideo shows that the map decided nothing and the older
    // search ran, while ViaMap or MapRefused shows that the map had the last word.
    Device(w, "S", {}, "NVIDIA GeForce2 MX/MX 400");
    return w;
}

// A key listing this name is the driver's. One whose list has other names only, such as Mirror's,
// counts as another device's and makes the map refuse if no entry leads to the driver.
const std::vector<std::string> ThisDriver = {"nv4_disp"};
const std::vector<std::string> Mirror = {"RDPDD"};

// The live adapter "L" entered in the map after Wine's own and a remote-desktop mirror's.
Writer& LiveBesideMirror(Writer& w) {
    // The mirror's entry comes before the live adapter's, so a key of another device must not end
    // the search; it refuses only once the map has no key of the driver's to offer.
    Device(w, "R", Mirror, "RDPDD Chained DD");
    Device(w, "L", ThisDriver);
    Entry(w, 1, "R");
    Entry(w, 2, "L");
    return w.Max(RegDword, 2);
}

// Each block starts from Swapped and changes the map, the keys it names or their values. In the NT
// 5 seeds a mistake usually shows as the wrong way, since the stale S is there to be taken.
void DeviceMapSeeds() {
    const uint8_t bound = (uint8_t)driver_facts::DeviceMapEntryCount;
    {
        Writer w = Swapped();
        Add("map-live-beside-stale-and-mirror", LiveBesideMirror(w), Writes, ViaMap);
    }
    {
        Writer w = Swapped();
        // The description has none of the words the search looks for, so the display driver's name
        // has to be enough.
        Device(w, "L", ThisDriver, "Deluxe V8460 Ultra");
        Entry(w, 1, "L");
        Add("map-board-maker-name", w, Writes, ViaMap);
    }
    {
        Writer w = Swapped();
        // The reverse: no list of display drivers, so the description decides.
        Device(w, "L", {}, "NVIDIA GeForce4 Ti 4600");
        Entry(w, 1, "L");
        Add("map-description-only", w, Writes, ViaMap);
    }
    {
        // In the map's order, not the listing's (which the search without it goes by).
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Device(w, "M", ThisDriver);
        Entry(w, 1, "L");
        Entry(w, 2, "M");
        Add("map-first-of-two", w, Writes, ViaMap);
    }
    {
        Writer w = Swapped();
        // The map names a live card of another maker, so detection must refuse rather than fall
        // back to S, which still describes a GeForce.
        Device(w, "O", {"ati2dvag"}, "RADEON 9800 PRO");
        Entry(w, 1, "O");
        Add("map-swapped-to-another-maker", w, DetectionOnly, MapRefused);
    }
    {
        Writer w = Swapped();
        Device(w, "R", Mirror);
        Entry(w, 1, "R");
        w.Max(RegDword, 1);
        Add("map-mirror-only", w, DetectionOnly, MapRefused);
    }
    {
        Writer w = Swapped();
        // W neither lists a display driver nor describes itself, so its entry does not refuse, and
        // the search without the map goes on to S.
        Add("map-wine-adapter-only", w, Writes, ViaVideo);
    }
    {
        // Entries missing: without "MaxObjectNumber" the first one ends the map.
        for (bool max : {false, true}) {
            Writer w = Swapped();
            Device(w, "L", ThisDriver);
            Entry(w, 2, "L");
            if (max)
                w.Max(RegDword, 2);
            Add(std::string("map-gap-") + (max ? "with" : "without") + "-max", w, Writes,
                max ? ViaMap : ViaVideo);
        }
    }
    {
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Entry(w, 1, "L");
        // The number is the highest entry to read, so entry 1 is left unread and the adapter it
        // names is not found through the map.
        w.Max(RegDword, 0);
        Add("map-max-0", w, Writes, ViaVideo);
    }
    // A huge "MaxObjectNumber": the entries up to the bound are read, none beyond it.
    for (uint8_t number : {(uint8_t)(bound - 1), bound}) {
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        // Entry bound - 1 is the last one read and leads to L; entry bound is not read, so S is
        // taken instead.
        Entry(w, number, "L");
        w.Max(RegDword, 0xFFFFFFFF);
        Add("map-max-huge-entry-" + std::to_string(number), w, Writes,
            number < bound ? ViaMap : ViaVideo);
    }
    {
        // A "MaxObjectNumber" that is not a 4-byte REG_DWORD counts as absent.
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Entry(w, 1, "L");
        // Were this 0 believed, entry 1 would be skipped as in the seed with a maximum of 0, and
        // the way would be a video key.
        w.Max(RegBinary, 0);
        Add("map-max-binary", w, Writes, ViaMap);
    }
    {
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Entry(w, 1, "L");
        w.Value(DeviceMap, "", "MaxObjectNumber", RegDword, std::string(2, '\0'));
        Add("map-max-two-bytes", w, Writes, ViaMap);
    }
    {
        // Only a REG_SZ entry names a key.
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Device(w, "M", ThisDriver);
        // M lists the driver too, so an entry of a wrong type that is accepted gives the same way
        // but the wrong key, which the comparison with the model catches.
        Entry(w, 1, "M", MachinePrefix, RegExpandSz);
        Entry(w, 2, "M", MachinePrefix, RegMultiSz);
        Entry(w, 3, "M", MachinePrefix, RegBinary);
        Entry(w, 4, "L");
        Add("map-entry-types", w, Writes, ViaMap);
    }
    {
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Device(w, "M", ThisDriver);
        Entry(w, 1, "L", "\\REGISTRY\\Machine\\");
        Entry(w, 2, "M", "\\registry\\MACHINE\\");
        Add("map-prefix-letter-case", w, Writes, ViaMap);
    }
    {
        // Entries that name nothing, before a mirror's.
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Device(w, "R", Mirror);
        // In turn: no prefix, another root, the closing backslash missing, the leading one
        // missing, and then the prefix with no key after it. L is the driver's, so accepting any
        // of the first four would give ViaMap instead of a refusal.
        Entry(w, 1, "L", "");
        Entry(w, 2, "L", "\\Registry\\User\\");
        Entry(w, 3, "L", "\\Registry\\Machine");
        Entry(w, 4, "L", "Registry\\Machine\\");
        w.Map(5, RegSz, MachinePrefix, Root, "");
        Entry(w, 6, "R");
        Add("map-prefix-wrong-then-mirror", w, DetectionOnly, MapRefused);
    }
    {
        // Without its zero the entry's data end it.
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        // Stored as a plain value because a map record has a zero added to its text.
        w.Value(DeviceMap, "", driver_facts::DeviceMapEntryName(1), RegSz,
                MachinePrefix + driver_facts::VideoRoot + "\\L\\0000");
        Add("map-entry-unterminated", w, Writes, ViaMap);
    }
    // A key path of 255 characters after the prefix fits, one of 256 does not.
    for (size_t length : {211, 212}) {
        Writer w = Swapped();
        std::string name(length, 'L');
        Device(w, name, ThisDriver);
        Entry(w, 1, name);
        Add("map-path-" + std::to_string(length + 44), w, Writes,
            length == 211 ? ViaMap : ViaVideo);
    }
    {
        // Keys that do not open neither count nor refuse.
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Device(w, "R", Mirror);
        // L would be taken and R would refuse if they opened. Denied, they have no say, and
        // neither has Z, which does not exist; so the older search decides.
        w.Deny(Video, "L\\0000").Deny(Video, "R\\0000");
        Entry(w, 1, "Z");
        Entry(w, 2, "L");
        Entry(w, 3, "R");
        Add("map-keys-not-opening", w, Writes, ViaVideo);
    }
    {
        Writer w = Swapped();
        Device(w, "L", ThisDriver);
        Entry(w, 1, "L");
        // A map that cannot be opened is the same as none, and the search falls back to the video
        // keys.
        w.Deny(DeviceMap, "");
        Add("map-denied", w, Writes, ViaVideo);
    }
    // The display drivers a live key lists, with no description: the driver's among them, or
    // others' only (refused), or none (the search without the map decides).
    struct Listing {
        // One list of display drivers: the value's type, its names, how the data end, and the way
        // it must lead. The expected reach follows from the way.
        const char* name;
        uint8_t type;
        std::vector<std::string> drivers;
        ListForm form;
        Path path;
    };
    // REG_SZ counts as a single name, so a second one is ignored. In a REG_MULTI_SZ an empty name
    // ends the list: after "RDPDD" that leaves another driver only, and at the start it leaves
    // nothing. Up to 256 bytes are read: 246 + 1 + 8 + 1 = 256 works, and one more counts as no
    // list.
    const Listing listings[] = {
        {"sz", RegSz, ThisDriver, SingleZero, ViaMap},
        {"sz-list-of-one", RegSz, {"RDPDD", "nv4_disp"}, DoubleZero, MapRefused},
        {"several", RegMultiSz, {"vga", "framebuf", "nv4_disp"}, DoubleZero, ViaMap},
        {"upper-case", RegMultiSz, {"NV4_DISP"}, DoubleZero, ViaMap},
        {"longer-names", RegMultiSz, {"nv4_disp2", "xnv4_disp", "nv4_dis"}, DoubleZero, MapRefused},
        {"empty", RegMultiSz, {}, DoubleZero, ViaVideo},
        {"no-data", RegMultiSz, {}, SingleZero, ViaVideo},
        {"single-zero", RegMultiSz, {"RDPDD", "nv4_disp"}, SingleZero, ViaMap},
        {"unterminated", RegMultiSz, {"RDPDD", "nv4_disp"}, Unterminated, ViaMap},
        {"after-an-empty-name", RegMultiSz, {"RDPDD", "", "nv4_disp"}, DoubleZero, MapRefused},
        {"empty-name-first", RegMultiSz, {"", "nv4_disp"}, DoubleZero, ViaVideo},
        {"binary", RegBinary, ThisDriver, DoubleZero, ViaVideo},
        {"expand-sz", RegExpandSz, Mirror, DoubleZero, ViaVideo},
        {"256-bytes", RegMultiSz, {std::string(246, 'x'), "nv4_disp"}, SingleZero, ViaMap},
        {"257-bytes", RegMultiSz, {std::string(247, 'x'), "nv4_disp"}, SingleZero, ViaVideo},
    };
    for (const Listing& listing : listings) {
        Writer w = Swapped();
        // No description, so that the list alone says whose key it is.
        NtVideoAdapter(w, "L");
        w.Drivers(Video, "L\\0000", listing.type, listing.drivers, listing.form);
        Entry(w, 1, "L");
        Add(std::string("map-drivers-") + listing.name, w,
            listing.path == MapRefused ? DetectionOnly : Writes, listing.path);
    }
    {
        Writer w = Swapped();
        NtVideoAdapter(w, "L");
        // The same data as a list record would give, written out by hand: 8 characters and two
        // zeros. The explicit length is needed to keep the zeros in the string.
        w.Value(Video, "L\\0000", "InstalledDisplayDrivers", RegMultiSz,
                std::string("NV4_DISP\0\0", 10));
        Entry(w, 1, "L");
        Add("map-drivers-as-a-value", w, Writes, ViaMap);
    }
    // Without a map: a video key listing the driver's display driver is the driver's, even
    // under a board maker's name beside a mirror listed last, which alone would refuse.
    for (uint8_t family : {1, 2}) {
        Writer w(MakeHeader(family, GenerationVersions[4]));
        Device(w, "A", ThisDriver, "Deluxe V8460 Ultra");
        Device(w, "B", Mirror, "RDPDD Chained DD");
        Add(std::string(FamilyNames[family]) + "-video-board-maker-name", w, Writes, ViaVideo);
    }
    {
        // NT 4's map names the service's device key.
        Writer w(MakeHeader(1, GenerationVersions[4]));
        w.Value(ServiceNv4, "Device0", "Device Description", RegSz,
                std::string("NVIDIA GeForce2 MX/MX 400") + '\0');
        // Device0 matches by its description and would come first in the search of the service
        // keys; the map must lead to Device1 instead.
        w.Drivers(ServiceNv4, "Device1", RegMultiSz, ThisDriver);
        w.Map(0, RegSz, "\\REGISTRY\\Machine\\", ServiceNv4, "Device1");
        // The maximum includes its own number: with 0, entry 0 is still read.
        w.Max(RegDword, 0);
        Add("nt4-map-service-device-key", w, Writes, ViaMap);
    }
}

// Fails one platform call per seed. The exact outcome is not compared once the fault has fired,
// but closed keys, allowed calls and complete key paths are still required.
void Faults() {
    for (uint16_t at : {1, 2, 3, 5, 8, 13, 40, 100, 200}) {
        for (uint8_t family : Families) {
            Header header =
                MakeHeader(family, GenerationVersions[at % std::size(GenerationVersions)]);
            // Counted from the start of detection, as the calls made while building the machine
            // are left out: 1 is the first call that detection makes.
            header.faultAt = at;
            Writer w(header);
            if (family == 0)
                Win9xAdapter(w, "Display\\0001", 1).Key(InstanceDirect3D, "", 2);
            else
                NtVideoAdapter(w, "A");
            // An NT run makes fewer than 100 platform calls: a fault that late never comes.
            Add(std::string("fault-") + FamilyNames[family] + "-" + std::to_string(at), w,
                family == 0 || at < 100 ? FaultFires : Writes, family == 0 ? ViaPci : ViaVideo);
        }
    }
    // Each of the device map's reads failing in turn, and the reads of the keys it names.
    for (uint16_t at = 1; at <= 12; at++) {
        // The way stays the device map even where the failed read sends detection elsewhere,
        // because the expectation comes from the layout alone.
        Writer w = Swapped(at);
        Add("fault-map-" + std::to_string(at), LiveBesideMirror(w), FaultFires, ViaMap);
    }
}
} // namespace

// The switch has no default, so a compiler can warn when a new way lacks a name; the "?" after it
// answers for a value outside the enumeration.
const char* seeds::PathName(Path path) {
    switch (path) {
    case Path::PciInstance:
        return "the PCI instance";
    case Path::Scan:
        return "the instance scan";
    case Path::VideoKey:
        return "a video key";
    case Path::ServiceKey:
        return "a service key";
    case Path::DeviceMap:
        return "a key of the device map";
    case Path::MapRefusal:
        return "the device map's refusal";
    case Path::Refusal:
        return "no key";
    }
    return "?";
}

const char* seeds::ReachName(Reach reach) {
    switch (reach) {
    case Reach::Detection:
        return "detection only";
    case Reach::Writes:
        return "the writes";
    case Reach::Fault:
        return "a fired fault";
    }
    return "?";
}

std::vector<seeds::Seed> seeds::Make() {
    // Makes the call repeatable: the list outlives it, and without this a second call would add
    // every seed again.
    made.clear();
    // Must come before the functions below, which pick their versions by index and trust the order
    // of the table.
    CheckGenerationVersions();
    WorkingMachines();
    Win9xDiscovery();
    NtDiscovery();
    Generations();
    Win9xNames();
    StoredValues();
    DeviceMapSeeds();
    Faults();
    return made;
}
