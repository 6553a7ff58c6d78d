// The seed corpus: one input per edge case of detection, reading and writing, in the format of
// scenario.h, each with what it is made to reach (seeds.h). write_seeds.cpp writes them out.
#include "seeds.h"

#include "scenario.h"

#include <string>
#include <vector>

using namespace scenario;
using seeds::Reach;

namespace {
// Expected reaches, as the fuzz target classifies a run: a fired fault takes precedence. Otherwise
// Writes needs start-up to be accepted and at least one settings key the writes can reach, and
// Detection covers the rest.
const Reach DetectionOnly = Reach::Detection;
const Reach Writes = Reach::Writes;
const Reach FaultFires = Reach::Fault;

// Filled by Add while Make runs. Make clears it first, so a second call does not return the seeds
// twice.
std::vector<seeds::Seed> made;

// Stores the bytes the writer holds at this moment, so each record must be written before the
// call.
void Add(const std::string& name, const Writer& writer, Reach reach) {
    made.push_back({name, writer.Bytes(), reach});
}

// A family's number also indexes FamilyNames, so both arrays must keep the same order.
const uint8_t Families[] = {0, 1, 2};
const char* const FamilyNames[] = {"win9x", "nt4", "nt5"};
// A file version's fourth number per generation: 5, 6, 12, 21, 23.
const uint16_t GenerationVersions[] = {512, 777, 1241, 2183, 4523};
// Parallel to GenerationVersions. The version is divided by 100 before the generation is chosen:
// 512 gives 5, and 777 gives 7, which still counts as generation 6.
const char* const GenerationNames[] = {"gen5", "gen6", "gen12", "gen21", "gen23"};

// Fields not set here keep Header's defaults; callers wanting a fault, another file mode or a long
// system directory change the returned header before building the Writer. The expected generation
// depends on versionLow alone.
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
    // The last argument names the class instance, so the caller must pass the matching number as
    // instance: "Display\\0001" goes with 1.
    w.Pci("VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2", "BUS_01&DEV_00&FUNC_00",
          "NVIDIA GeForce2 MX/MX 400", driver);
    // Type 4 is REG_DWORD, the type in which the Win9x numbers are stored; the NT keys use 3,
    // REG_BINARY.
    w.Dword(InstanceDirect3D, "", driver_facts::Win9xNames.d3dSwitch, 0, 4, instance);
    w.Dword(InstanceDirect3D, "", driver_facts::Win9xNames.d3dQuality, 1, 4, instance);
    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglSwitch, 0, 4, instance);
    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglMode, 0, 4, instance);
    return w;
}

// Without a description the adapter can be taken only when its subkey is listed last, so the order
// in which a seed adds its adapters matters.
Writer& NtVideoAdapter(Writer& w, const std::string& adapter, const std::string& description = "") {
    w.Key(Video, adapter);
    // An empty description writes no value at all: the key then names no device, which detection
    // treats differently from one naming another device.
    if (!description.empty())
        w.Value(Video, adapter + "\\0000", "Device Description", 1, description + '\0');
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.d3dSwitch, 0, 3);
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.oglSwitch, 0, 3);
    w.Dword(Video, adapter + "\\0000", driver_facts::NtNames.oglMode, 3, 3);
    return w;
}

// Crosses 5 generations, 4 modes and 3 families into 60 seeds, each a plain machine on which
// start-up must succeed and the writes must reach a key.
void WorkingMachines() {
    for (int g = 0; g < 5; g++) {
        for (uint8_t mode = 0; mode < 4; mode++) {
            for (uint8_t family : Families) {
                // The mode number also supplies the separate requests: mode 2 asks for Direct3D
                // on, OpenGL off (2 & 1 is 0) and quality 2, while mode 3 turns both on.
                Writer w(
                    MakeHeader(family, GenerationVersions[g], mode != 0, mode & 1, mode, mode));
                if (family == 0) {
                    Win9xAdapter(w, "Display\\0001", 1);
                    // A second instance beside the adapter's own, because Win9x writes go to every
                    // instance key that opens and not just to the detected one.
                    w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
                    // Turning OpenGL on below generation 12 must keep this stored 2, while
                    // instance 1, which has no such value, gets the default 1.
                    w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 2, 4, 0);
                } else {
                    NtVideoAdapter(w, "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
                }
                Add(std::string(FamilyNames[family]) + "-" + GenerationNames[g] + "-mode" +
                        std::to_string(mode),
                    w, Writes);
            }
        }
    }
}

void Win9xDiscovery() {
    uint16_t v = GenerationVersions[2];
    {
        Writer w(MakeHeader(0, v));
        // The number is hexadecimal, so 000a is instance 10, the one whose keys are created below.
        w.Pci("DEV_A", "INST", "NVIDIA GeForce4 Ti", "DISPLAY\\000a");
        w.Key(InstanceDirect3D, "", 10).Key(InstanceOpenGL, "", 10);
        Add("win9x-driver-upper-case-hex", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        // No digits follow the backslash. Instance 0 is the sole one with keys, so detection has
        // to end there.
        w.Pci("DEV_A", "INST", "quadro fx", "Display\\");
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-without-number", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "INST", "NVIDIA GeForce", "Monitor\\0001");
        w.Key(InstanceDirect3D, "", 1).Key(InstanceOpenGL, "", 1);
        // Just instance 1 has both keys. Taking the lowest key of each kind separately would pair
        // Direct3D of 1 with OpenGL of 0.
        w.Key(InstanceDirect3D, "", 2).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-not-display", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        // A Pci record stores both "DeviceDesc" and "Driver", so the instance lacking "Driver" is
        // built from a single value instead.
        w.Value(EnumPci, "DEV_A\\I1", "DeviceDesc", 1, std::string("NVIDIA GeForce") + '\0');
        w.Pci("DEV_A", "I2", "GeForce 256", "Display\\0002");
        w.Pci("DEV_B", "I1", "GeForce 3", "Display\\0003");
        for (uint8_t n : {0, 2, 3})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-driver-missing-then-usable", w, Writes);
    }
    {
        // The first usable "Driver" value of the device decides, not the last.
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0001");
        w.Pci("DEV_A", "I2", "Quadro", "Display\\0002");
        for (uint8_t n : {1, 2})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-two-usable-instances", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        // 57 + 6 makes 63 characters and 55 + 7 makes 62. The matching word stands at the very
        // end, so losing even one character would lose the match.
        w.Pci("DEV_A", "I1", std::string(57, 'q') + "quadro", "Display\\0001");
        w.Pci("DEV_A", "I2", std::string(55, 'x') + "geforce", "Display\\0002");
        for (uint8_t n : {1, 2})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-description-63-and-62", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0005");
        // The instance named by the PCI entry gets no OpenGL key. Among the others, 1 has both
        // keys and 3 has Direct3D alone.
        w.Key(InstanceDirect3D, "", 5);
        w.Key(InstanceDirect3D, "", 1).Key(InstanceDirect3D, "", 3).Key(InstanceOpenGL, "", 1);
        Add("win9x-pci-keys-missing-scan-decides", w, Writes);
    }
    {
        // With no OpenGL key anywhere, the OpenGL path stays empty and start-up refuses, although
        // Direct3D keys exist.
        Writer w(MakeHeader(0, v));
        for (uint8_t n : {1, 3})
            w.Key(InstanceDirect3D, "", n);
        Add("win9x-scan-no-opengl", w, DetectionOnly);
    }
    {
        Writer w(MakeHeader(0, v));
        // Hexadecimal 40 is 64, one past the instances 0 to 63 that the fuzz target checks; 3F is
        // 63, the last of them.
        w.Pci("DEV_A", "I1", "GeForce", "Display\\0040");
        w.Key(InstanceDirect3D, "", 0x40).Key(InstanceOpenGL, "", 0x40);
        w.Key(InstanceDirect3D, "", 0x3F).Key(InstanceOpenGL, "", 0x3F);
        Add("win9x-instance-64-and-63", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        // Nine F digits need 36 bits and overflow a 32-bit number; 12345678 fits but names an
        // instance without keys.
        w.Pci("DEV_A", "I1", "GeForce", "Display\\FFFFFFFFF");
        w.Pci("DEV_A", "I2", "GeForce", "Display\\12345678");
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-driver-huge-number", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        // A registry key name can have 255 characters, which takes 256 bytes with the closing
        // zero. Each long name points to its own instance, so the chosen path shows which entry
        // was used.
        w.Pci(std::string(254, 'D'), "I1", "GeForce", "Display\\0001");
        w.Pci(std::string(255, 'E'), "I1", "GeForce", "Display\\0002");
        w.Pci("DEV_A", std::string(255, 'I'), "GeForce", "Display\\0003");
        for (uint8_t n : {1, 2, 3})
            w.Key(InstanceDirect3D, "", n).Key(InstanceOpenGL, "", n);
        Add("win9x-long-subkey-names", w, Writes);
    }
    {
        Writer w(MakeHeader(0, v));
        Win9xAdapter(w, "Display\\0001", 1);
        // Denies one key only: the OpenGL key of instance 1 and both keys of instance 0 still give
        // the writes something to reach.
        w.Deny(InstanceDirect3D, "", 1);
        w.Key(InstanceDirect3D, "", 0).Key(InstanceOpenGL, "", 0);
        Add("win9x-settings-key-denied", w, Writes);
    }
    {
        Writer w(MakeHeader(0, GenerationVersions[1]));
        Win9xAdapter(w, "Display\\0000", 0);
        w.Key(InstanceDirect3D, "", 1).Key(InstanceOpenGL, "", 1);
        w.Dword(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 2, 4, 1);
        // Eight bytes are too long to read as a number, so the switch write must replace them with
        // 1, while instance 1 keeps its 2.
        w.Value(InstanceOpenGL, "", driver_facts::Win9xNames.oglQuality, 3, std::string(8, '\x02'),
                0);
        // Records are applied in order, so this single byte replaces the 4-byte switch that
        // Win9xAdapter stored.
        w.Value(InstanceDirect3D, "", driver_facts::Win9xNames.d3dSwitch, 3, "\x02", 0);
        Add("win9x-gen6-two-instances-odd-sizes", w, Writes);
    }
}

void NtDiscovery() {
    uint16_t v = GenerationVersions[4];
    for (uint8_t family : {1, 2}) {
        std::string f = FamilyNames[family];
        {
            Writer w(MakeHeader(family, v));
            // B is listed last but has no 0000 key, and A, which names no device, is not last;
            // neither can be taken.
            NtVideoAdapter(w, "A").Key(Video, "B");
            Add(f + "-video-last-subkey-missing-key", w, DetectionOnly);
        }
        {
            Writer w(MakeHeader(family, v));
            w.Key(Video, "");
            // A matching service device does not help here: a video root that opens but has no
            // subkeys must leave the path empty.
            w.Value(ServiceNv4, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-video-without-subkeys", w, DetectionOnly);
        }
        {
            Writer w(MakeHeader(family, v));
            // The explicit length 10 keeps the closing zero, which a plain literal would drop. The
            // nv4 description does not match, and the matching device under ServiceNv must not be
            // used in its place.
            w.Value(ServiceNv4, "Device0", "Device Description", 1, std::string("RIVA TNT2\0", 10));
            w.Value(ServiceNv, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-service-nv4-no-match", w, DetectionOnly);
        }
        {
            Writer w(MakeHeader(family, v));
            w.Value(ServiceNv, "Device3", "Device Description", 1, "NVIDIA Quadro");
            // As text Device10 sorts before Device3, as a number after it.
            w.Value(ServiceNv, "Device10", "Device Description", 1, "NVIDIA Quadro");
            w.Dword(ServiceNv, "Device3", driver_facts::NtGen23Names.d3dSwitch,
                    driver_facts::Gen23SwitchOn, 3);
            Add(f + "-service-nv-device3", w, Writes);
        }
        {
            // Both services have a matching device 1: the nv4 one comes first.
            Writer w(MakeHeader(family, v));
            w.Value(ServiceNv, "Device1", "Device Description", 1, "GeForce");
            w.Value(ServiceNv4, "Device1", "Device Description", 1, "Quadro");
            Add(f + "-service-nv4-before-nv", w, Writes);
        }
        // Other display devices beside the adapter, each naming itself.
        auto device = [](Writer& w, const std::string& name, const std::string& description) {
            // Stores only a description, without driver values, so the key opens but names some
            // other device.
            w.Value(Video, name + "\\0000", "Device Description", 1, description + '\0');
        };
        {
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            NtVideoAdapter(w, "B", "NVIDIA GeForce4 Ti 4600");
            device(w, "C", "RDPDD Chained DD");
            Add(f + "-video-driver-in-the-middle", w, Writes);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A", "NVIDIA Quadro4 900 XGL");
            // B names the driver but is denied, C has no 0000 key and D names another device, so A
            // must survive everything listed after it.
            device(w, "B", "GEFORCE mirror, denied");
            w.Deny(Video, "B\\0000");
            w.Key(Video, "C");
            device(w, "D", "RDPDD Chained DD");
            Add(f + "-video-driver-first-denied-and-missing-between", w, Writes);
        }
        {
            Writer w(MakeHeader(family, v));
            // A names no device and is not listed last, and B names another one, so the video keys
            // give nothing and the service key is asked.
            NtVideoAdapter(w, "A");
            device(w, "B", "Matrox Millennium G450");
            w.Value(ServiceNv, "Device3", "Device Description", 1, "NVIDIA GeForce4 Ti 4600");
            Add(f + "-video-names-others-service-decides", w, Writes);
        }
        {
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            device(w, "B", "RDPDD Chained DD");
            Add(f + "-video-names-others-refused", w, DetectionOnly);
        }
        {
            // The last key names no device: it is taken untested, the service key unasked.
            Writer w(MakeHeader(family, v));
            device(w, "A", "Matrox Millennium G450");
            NtVideoAdapter(w, "B");
            w.Value(ServiceNv4, "Device0", "Device Description", 1, "GeForce");
            Add(f + "-video-last-undescribed", w, Writes);
        }
        // The last key's description, 63 bytes without a zero and 64: the first names the
        // driver, the second cannot be read, so the adapter listed before it is taken.
        for (size_t length : {63, 64}) {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A", "NVIDIA GeForce4 Ti 4600");
            NtVideoAdapter(w, "B");
            // 56 + 7 gives 63 bytes and 57 + 7 gives 64, with no zero appended, unlike the
            // descriptions NtVideoAdapter writes.
            w.Value(Video, "B\\0000", "Device Description", 1,
                    std::string(length - 7, 'q') + "GeForce");
            Add(f + "-video-last-description-" + std::to_string(length), w, Writes);
        }
        // 211 gives a candidate path of exactly 255 characters, the longest that fits; 212 makes
        // it 256.
        for (size_t length : {211, 212, 255}) {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, std::string(length, 'V'));
            // A candidate path of 256 characters or more does not fit.
            Add(f + "-video-subkey-" + std::to_string(length), w,
                length == 211 ? Writes : DetectionOnly);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A");
            // A denied root counts as one that does not open, so the service key decides despite
            // the adapter under it. Its lower-case description must still match.
            w.Deny(Video, "");
            w.Value(ServiceNv4, "Device1", "Device Description", 1, "geforce fx");
            Add(f + "-video-root-denied", w, Writes);
        }
        {
            Writer w(MakeHeader(family, v));
            NtVideoAdapter(w, "A");
            w.Value(Video, "A\\0000", driver_facts::NtGen23Names.d3dSwitch, 3,
                    std::string(8, '\x90'));
            w.Dword(Video, "A\\0000", driver_facts::NtNames.oglSwitch, 1, 3);
            Add(f + "-eight-byte-switch", w, Writes);
        }
        {
            // Generation 6 with quality 7: the 5-byte value below is too long to keep, so the
            // switch write puts 1 there and the quality write then 7.
            Writer w(MakeHeader(family, GenerationVersions[1], 1, 1, 7, 0));
            NtVideoAdapter(w, "A");
            w.Value(Video, "A\\0000", driver_facts::NtNames.oglQuality, 3, std::string(5, '\x01'));
            Add(f + "-gen6-long-opengl-quality", w, Writes);
        }
    }
}

void Generations() {
    // Neighbours on both sides of a multiple of 100, since the version is divided by 100: 599
    // gives 5 and 600 gives 6. The largest 16-bit number, 65535, gives 655.
    const uint16_t boundaries[] = {0, 499, 500, 599, 600, 999, 1000, 1999, 2000, 2299, 2300, 65535};
    for (uint16_t version : boundaries) {
        Writer w(MakeHeader(2, version));
        NtVideoAdapter(w, "A");
        // Below generation 5 start-up refuses.
        Add("version-" + std::to_string(version), w, version < 500 ? DetectionOnly : Writes);
    }
    // Without a file or a version resource the generation must come out as 12. With the trailing
    // backslash the version is still read, and 512 gives 5.
    for (uint8_t mode : {NoFile, NoVersionResource, WithVersionAndSlash}) {
        Header header = MakeHeader(0, GenerationVersions[0]);
        header.fileMode = mode;
        Writer w(header);
        Win9xAdapter(w, "Display\\0000", 0);
        Add("file-mode-" + std::to_string(mode), w, Writes);
    }
    // Lengths above 250 are stretched tenfold: 255 becomes 250 + 50 = 300 characters after "C:\\".
    // Where a path does not fit, the exact generation goes unchecked, but start-up must still go
    // on to the writes.
    for (uint8_t length : {230, 242, 243, 244, 250, 255}) {
        Header header = MakeHeader(2, GenerationVersions[3]);
        header.systemDirectoryLength = length;
        Writer w(header);
        NtVideoAdapter(w, "A");
        Add("system-directory-" + std::to_string(length), w, Writes);
    }
    // Windows 95/98/Me: a directory in which the driver file's path fits and version.dll's,
    // one character longer, does not.
    for (uint8_t length : {244, 245}) {
        Header header = MakeHeader(0, GenerationVersions[4]);
        header.systemDirectoryLength = length;
        Writer w(header);
        Win9xAdapter(w, "Display\\0000", 0);
        Add("win9x-system-directory-" + std::to_string(length), w, Writes);
    }
}

void Faults() {
    // The count starts once the machine is built, so 1 fails the first platform call of the run
    // itself. A Win9x run goes on for at least 200 calls.
    for (uint16_t at : {1, 2, 3, 5, 8, 13, 40, 100, 200}) {
        for (uint8_t family : Families) {
            // Taking at modulo 5 varies the generation with the fault: 1 picks 777, 2 picks 1241,
            // 3 and 8 pick 2183, and 5 picks 512.
            Header header = MakeHeader(family, GenerationVersions[at % 5]);
            header.faultAt = at;
            Writer w(header);
            if (family == 0)
                Win9xAdapter(w, "Display\\0001", 1).Key(InstanceDirect3D, "", 2);
            else
                NtVideoAdapter(w, "A");
            // An NT run makes fewer than 100 platform calls: a fault that late never comes.
            Add(std::string("fault-") + FamilyNames[family] + "-" + std::to_string(at), w,
                family == 0 || at < 100 ? FaultFires : Writes);
        }
    }
}
} // namespace

const char* seeds::ReachName(Reach reach) {
    switch (reach) {
    case Reach::Detection:
        return "detection only";
    case Reach::Writes:
        return "the writes";
    case Reach::Fault:
        return "a fired fault";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new one is left out.
    return "?";
}

std::vector<seeds::Seed> seeds::Make() {
    made.clear();
    WorkingMachines();
    Win9xDiscovery();
    NtDiscovery();
    Generations();
    Faults();
    return made;
}
