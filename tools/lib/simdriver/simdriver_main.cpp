// simdriver: lays out or removes the simulated display driver in the running Wine prefix.
#include "simdriver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Turns a command line into calls on the simdriver library and reports the outcome. main picks the
// command by its first argument; most commands go straight to one library call, while Install
// first gathers its options, builds a Layout from them, lays it out and then prints it. The
// printers work from that same Layout, asking the library for paths, names and numbers instead of
// keeping their own. Exit status is shared by all commands: 0 for success, 1 when the library
// reports failure, 2 for a command line that is not understood.
const char Usage[] =
    "usage:\n"
    "  simdriver install --os NAME [--fourth N | --generation G] [--file-version A.B.C.D]\n"
    "                    [--instance N] [--description TEXT] [--service nv4|nv] [--device N]\n"
    "                    [--no-adapter] [--display TEXT[:DRIVER]]...\n"
    "                    [--display-after TEXT[:DRIVER]]... [--stale TEXT]...\n"
    "                    [--stale-after TEXT]...\n"
    "                    [--video-before-wine] [--no-version | --no-file] [--no-video-access]\n"
    "                    [--for EXE] [--print]\n"
    "      Removes any earlier simulation, then lays out the driver's keys, identifying\n"
    "      values and driver file for the platform family of Windows version NAME (see\n"
    "      simdriver list; Windows 95/98/Me: the PCI device tree and display class instance\n"
    "      N, default 0; NT: a volatile video adapter key, or with --service the\n"
    "      Services\\<service>\\Device<N> key). --fourth gives the fourth number of the\n"
    "      driver file's version (default 2300: generation 23), --generation G that of the\n"
    "      generation's first driver file; --file-version all four numbers.\n"
    "      --description names the adapter (on NT \"\" leaves its description out).\n"
    "      On NT, --no-adapter lays out no key of the driver; --display and --display-after\n"
    "      add another display device's video key, with TEXT as its description and DRIVER\n"
    "      (after the last colon; vga unless given, none after a bare colon) as its display\n"
    "      driver, listed before or after the adapter's; --stale and --stale-after add the\n"
    "      key of an adapter of this driver (nv4_disp) no longer there, named TEXT, listed\n"
    "      first or last. The kit's video keys list after Wine's own adapter keys, or with\n"
    "      --video-before-wine before them. The adapter's key (on NT 4 with --service its\n"
    "      service key) and the other devices' keys, not the stale ones, go in the device\n"
    "      map HKLM\\HARDWARE\\DEVICEMAP\\VIDEO after Wine's entry; a desktop started\n"
    "      later drops them, so lay the driver out once the desktop is up.\n"
    "      --no-version writes a file without version resource, --no-file none.\n"
    "      --no-video-access leaves Control\\Video readable but not openable with full\n"
    "      access, as for a user without the rights, so that on NT the service keys are\n"
    "      searched (with --service).\n"
    "      --for EXE also makes Wine report NAME to programs called EXE.\n"
    "      --print tells what was laid out as NAME=value lines for a script: OS,\n"
    "      DRIVER_KIND (9x or nt), GENERATION, TYPE (dword or binary), the keys D3D_KEY\n"
    "      and OGL_KEY (empty with --no-adapter), DISPLAY_KEYS and STALE_KEYS (the other\n"
    "      devices' and the stale video keys, separated by spaces), the value names\n"
    "      D3D_SWITCH, D3D_ENABLE, D3D_QUALITY, OGL_SWITCH, OGL_QUALITY, OGL_MODE; the\n"
    "      numbers the driver stores for this generation: D3D_SWITCH_ON, D3D_SWITCH_OFF,\n"
    "      D3D_ENABLE_ON, D3D_ENABLE_OFF (empty for a generation the program refuses),\n"
    "      OGL_SWITCH_ON, OGL_SWITCH_OFF, OGL_QUALITY_DEFAULT; and for the modes 0 to 3 of\n"
    "      generation 12 on, MODE_D3D_QUALITY and MODE_OGL_MODE, four numbers each.\n"
    "  simdriver list\n"
    "      The Windows versions NAME and the driver generations G it knows.\n"
    "  simdriver remove\n"
    "      Removes every key, value and file the kit can make, its entries in the device\n"
    "      map among them, and gives Control\\Video its own access back.\n"
    "  simdriver keep-device-map\n"
    "      Runs until stopped, entering the kit's device map entries again each time a\n"
    "      program joining a Wine desktop of its own (explorer /desktop=...) writes the map\n"
    "      anew as it starts, before that program reads it. Follows later installs.\n"
    "  simdriver restore-video-access\n"
    "      Gives Control\\Video its own access back, and nothing else.\n"
    "  simdriver set-version EXE NAME\n"
    "      Makes Wine report Windows version NAME to programs called EXE.\n"
    "  simdriver clear-version EXE\n"
    "      Removes that setting again.\n";

// The generations of the driver facts' table, in its order, as "0 1 ... 23".
std::string GenerationList() {
    // The separator goes in front of each number but the first, so the list has no trailing space
    // and can end an error message as it is.
    std::string list;
    for (const driver_facts::ReleaseRange& range : driver_facts::ReleaseRanges)
        list += (list.empty() ? "" : " ") + std::to_string(range.generation);
    return list;
}

// What the kit knows, from its own tables: a new Windows version or generation shows here,
// and the run command's help and the docs point here.
void PrintList() {
    // The version table has no count; the loop stops at the entry whose name is nullptr, so that
    // entry must stay last.
    printf("Windows versions (--os NAME) and the platform family each gives the program:\n");
    for (const simdriver::WindowsVersion* version = simdriver::WindowsVersions();
         version->name != nullptr; version++)
        printf("  %-8s %s\n", version->name, driver_facts::FamilyName(version->family).c_str());
    // The fourth version number divided by 100 is the release, so firstRelease * 100 is the lowest
    // fourth number of a range: release 23 is shown as 2300.
    printf("Driver generations (--generation G): the fourth version number of the first driver\n"
           "file of each (--fourth N) and its releases (N / 100); start-up refuses some:\n");
    for (const driver_facts::ReleaseRange& range : driver_facts::ReleaseRanges) {
        // Generations below OldestGeneration stay in the list, marked as refused, because they can
        // still be installed to see the program turn them down.
        bool accepted = range.generation >= driver_facts::OldestGeneration;
        printf("  %2ld  %5u  releases %u to %u%s\n", range.generation, range.firstRelease * 100,
               range.firstRelease, range.lastRelease, accepted ? "" : ", refused");
    }
}

// Prints the problem with the whole usage text to stderr and returns the exit status 2, so that a
// caller can report and leave in one return statement. The text is used during the call alone, so
// a temporary string's c_str() may be passed.
int UsageError(const char* problem) {
    fprintf(stderr, "simdriver: %s\n%s", problem, Usage);
    return 2;
}

// Accepts a decimal number from 0 to maximum that fills the whole text; on failure *number keeps
// its old value.
bool ParseNumber(const char* text, unsigned long maximum, unsigned long* number) {
    char* end = nullptr;
    unsigned long parsed = strtoul(text, &end, 10);
    // end == text means no digits were read, as for an empty argument; a character left at *end
    // rejects input such as "12x". A number too large for strtoul comes back as ULONG_MAX, which
    // is above each maximum the callers pass.
    if (end == text || *end != 0 || parsed > maximum)
        return false;
    *number = parsed;
    return true;
}

// Packs A.B.C.D into the two halves a version resource uses, the earlier number of each pair in
// the upper 16 bits: 6.14.10.2300 gives ms 0x0006000E and ls 0x000A08FC. Neither output is written
// when the text is refused.
bool ParseFileVersion(const char* text, DWORD* ms, DWORD* ls) {
    unsigned a, b, c, d;
    char extra;
    // The closing %c catches trailing text: "6.14.10.2300" converts four items, "6.14.10.2300x"
    // five and "6.14.10" three, so a result of exactly 4 means the form is right. Each number must
    // fit 16 bits, or it would spill into its neighbour when packed.
    if (sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 0xFFFF || b > 0xFFFF ||
        c > 0xFFFF || d > 0xFFFF)
        return false;
    *ms = (a << 16) | b;
    *ls = (c << 16) | d;
    return true;
}

// "TEXT" or "TEXT:DRIVER", the driver after the last colon.
simdriver::Display ParseDisplay(const std::string& text) {
    // Searching from the end lets a description contain colons as long as a driver part follows:
    // "Card: A:vga" gives "Card: A" and "vga".
    size_t colon = text.rfind(':');
    // Without a colon the constructor's default driver applies.
    if (colon == std::string::npos)
        return simdriver::Display(text);
    // With the colon in last place, substr starts at the end of the text and yields an empty
    // driver, which means no "InstalledDisplayDrivers" value rather than the default one.
    return simdriver::Display(text.substr(0, colon), text.substr(colon + 1));
}

// The report for a person, printed when --print is not given.
void PrintLayout(const simdriver::Layout& layout) {
    // An empty path stands for a layout without the driver's keys (NtKey::None); the OpenGL path
    // then has nothing to show either.
    if (simdriver::Direct3DKeyPath(layout).empty()) {
        printf("driver keys:  none\n");
    } else {
        printf("Direct3D key: HKLM\\%s\n", simdriver::Direct3DKeyPath(layout).c_str());
        printf("OpenGL key:   HKLM\\%s\n", simdriver::OpenGLKeyPath(layout).c_str());
    }
    for (const simdriver::VideoKey& video : simdriver::VideoKeys(layout))
        printf("video key:    %s \"%s\", %s%s\n", video.name.c_str(), video.description.c_str(),
               video.driver.empty() ? "no display driver" : video.driver.c_str(),
               video.adapter ? " (the adapter's)"
               : video.live  ? ""
                             : " (stale)");
    // Unlike the video keys above, which are those of the layout, this shows the device map as it
    // stands now, Wine's own entries included.
    for (const simdriver::MapEntry& entry : simdriver::DeviceMap())
        printf("device map:   %s %s\n", entry.value.c_str(), entry.path.c_str());
    // The denial outlives this process, so the user is told which commands lift it.
    if (!layout.videoAccess)
        printf("video root:   full access denied until simdriver restore-video-access or remove\n");
    std::string file = simdriver::DriverFilePath(layout.kind);
    switch (layout.file) {
    case simdriver::DriverFile::Versioned:
        // Each DWORD holds two version numbers, upper half first: 0x0006000E prints as 6.14.
        printf("driver file:  %s, version %lu.%lu.%lu.%lu\n", file.c_str(),
               layout.fileVersionMS >> 16, layout.fileVersionMS & 0xFFFF,
               layout.fileVersionLS >> 16, layout.fileVersionLS & 0xFFFF);
        break;
    case simdriver::DriverFile::NoVersion:
        printf("driver file:  %s, without version resource\n", file.c_str());
        break;
    case simdriver::DriverFile::Missing:
        printf("driver file:  none\n");
        break;
    }
}

// A number as scripts compare it: decimal, and those too large for a short in hexadecimal.
void PrintNumber(const char* name, std::uint32_t number) {
    // Both formats take the same two arguments, and the cast gives printf the unsigned long that
    // %lu and %lX expect. 65535 prints as 65535, 65536 as 0x00010000.
    printf(number < 65536 ? "%s=%lu\n" : "%s=0x%08lX\n", name, (unsigned long)number);
}

// What the driver stores: the switches of the generation, or nothing for one without them,
// and what each mode stores from generation 12 on, in mode order.
void PrintNumbers(int generation) {
    // Stays nullptr when the table has no row for the generation. The loop variable is a
    // reference, so the pointer leads into the table itself and remains valid after the loop.
    const driver_facts::SwitchNumbers* row = nullptr;
    for (const driver_facts::SwitchNumbers& r : driver_facts::SwitchRows)
        if (r.generation == generation)
            row = &r;
    const char* const switchNames[] = {"D3D_SWITCH_ON", "D3D_SWITCH_OFF", "D3D_ENABLE_ON",
                                       "D3D_ENABLE_OFF"};
    // switchNames and numbers are matched by position, so their order must change together.
    for (int i = 0; i < 4; i++) {
        // The name is still printed with nothing after the equals sign, so a script finds the same
        // set of names for each generation.
        if (row == nullptr) {
            printf("%s=\n", switchNames[i]);
            continue;
        }
        const std::uint32_t numbers[] = {row->switchOn, row->switchOff, row->enableOn,
                                         row->enableOff};
        PrintNumber(switchNames[i], numbers[i]);
    }
    // The OpenGL numbers and the mode lists below do not depend on the generation and are printed
    // for all of them.
    PrintNumber("OGL_SWITCH_ON", driver_facts::OglSwitchOn);
    PrintNumber("OGL_SWITCH_OFF", driver_facts::OglSwitchOff);
    PrintNumber("OGL_QUALITY_DEFAULT", driver_facts::OglQualityDefault);
    // One space-separated list for each value, in the table's order, so the same position in both
    // lists belongs to the same mode.
    std::string quality, mode;
    for (const driver_facts::ModeNumbers& m : driver_facts::ModeRows) {
        quality += (quality.empty() ? "" : " ") + std::to_string(m.d3dQuality);
        mode += (mode.empty() ? "" : " ") + std::to_string(m.oglMode);
    }
    printf("MODE_D3D_QUALITY=%s\nMODE_OGL_MODE=%s\n", quality.c_str(), mode.c_str());
}

// NAME=value lines, one fact each, for a script to read instead of working them out again.
void PrintForScript(const char* os, const simdriver::Layout& layout) {
    bool win9x = layout.kind == simdriver::DriverKind::Win9x;
    // Taken from the layout's driver file rather than from the options: with --no-version or
    // --no-file this is 12, whatever --fourth said, and the names and numbers below follow it.
    int generation = simdriver::LayoutGeneration(layout);
    driver_facts::Names names = simdriver::DriverValueNames(layout.kind, generation);
    printf("OS=%s\nDRIVER_KIND=%s\nGENERATION=%d\nTYPE=%s\n", os, win9x ? "9x" : "nt", generation,
           simdriver::DriverValueType(layout.kind) == REG_DWORD ? "dword" : "binary");
    for (const char* name : {"D3D_KEY", "OGL_KEY"}) {
        std::string path =
            name[0] == 'D' ? simdriver::Direct3DKeyPath(layout) : simdriver::OpenGLKeyPath(layout);
        // The root prefix is left out along with an empty path, so that a script can test the
        // value for emptiness.
        printf("%s=%s%s\n", name, path.empty() ? "" : "HKLM\\", path.c_str());
    }
    std::string displays, stale;
    // Puts the root in front of each path and a space between paths: two keys a and b become
    // "HKLM\a HKLM\b".
    auto add = [](std::string& list, const std::string& path) {
        list += (list.empty() ? "HKLM\\" : " HKLM\\") + path;
    };
    // The adapter's own key is passed over here because these lists are for the other devices; a
    // key that is not live goes to the stale list.
    for (const simdriver::VideoKey& video : simdriver::VideoKeys(layout))
        if (!video.adapter)
            add(video.live ? displays : stale, simdriver::VideoKeyPath(video.name));
    printf("DISPLAY_KEYS=%s\nSTALE_KEYS=%s\n", displays.c_str(), stale.c_str());
    printf("D3D_SWITCH=%s\nD3D_ENABLE=%s\nD3D_QUALITY=%s\n", names.d3dSwitch.c_str(),
           names.d3dEnable.c_str(), names.d3dQuality.c_str());
    printf("OGL_SWITCH=%s\nOGL_QUALITY=%s\nOGL_MODE=%s\n", names.oglSwitch.c_str(),
           names.oglQuality.c_str(), names.oglMode.c_str());
    PrintNumbers(generation);
}

// Takes the arguments after the word "install" and returns the exit status. Options are read
// completely first, then the layout is built, then the registry is changed, so a usage error
// leaves an earlier simulation in place.
int Install(int argc, char** argv) {
    const char* os = nullptr;
    const char* forExe = nullptr;
    unsigned long fourth = 2300;
    bool haveFileVersion = false;
    DWORD ms = 0, ls = 0;
    // Holds the options until the loop ends: the real layout starts from the Windows version, and
    // --os may come after the options that adjust it.
    simdriver::Layout options;
    // Tells --description "" from no --description at all, since an empty text is meaningful on
    // NT.
    bool haveDescription = false;
    bool forScript = false;
    for (int i = 0; i < argc; i++) {
        const char* option = argv[i];
        // Only looked at here; the options without a value continue before the index moves past
        // it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long number;
        if (strcmp(option, "--no-version") == 0) {
            options.file = simdriver::DriverFile::NoVersion;
            continue;
        }
        if (strcmp(option, "--no-file") == 0) {
            options.file = simdriver::DriverFile::Missing;
            continue;
        }
        if (strcmp(option, "--no-video-access") == 0) {
            options.videoAccess = false;
            continue;
        }
        // Sets the same field as --service, so the later of the two on the command line decides.
        if (strcmp(option, "--no-adapter") == 0) {
            options.ntKey = simdriver::NtKey::None;
            continue;
        }
        if (strcmp(option, "--video-before-wine") == 0) {
            options.videoBeforeWine = true;
            continue;
        }
        if (strcmp(option, "--print") == 0) {
            forScript = true;
            continue;
        }
        if (value == nullptr)
            return UsageError("an option lacks its value");
        // Steps over the value, so it is not read as an option even when it begins with dashes.
        i++;
        if (strcmp(option, "--os") == 0) {
            os = value;
        } else if (strcmp(option, "--fourth") == 0) {
            if (!ParseNumber(value, 0xFFFF, &fourth))
                return UsageError("--fourth takes a number from 0 to 65535");
        } else if (strcmp(option, "--generation") == 0) {
            WORD first;
            // The limit of 0xFFFF keeps the cast to int in range; whether the generation exists is
            // for the table lookup to say.
            if (!ParseNumber(value, 0xFFFF, &number) ||
                !simdriver::FirstFourthOf((int)number, &first))
                return UsageError(("--generation takes one of " + GenerationList()).c_str());
            // Shares its variable with --fourth, so whichever comes last counts.
            fourth = first;
        } else if (strcmp(option, "--file-version") == 0) {
            if (!ParseFileVersion(value, &ms, &ls))
                return UsageError("--file-version takes four numbers A.B.C.D up to 65535");
            haveFileVersion = true;
        } else if (strcmp(option, "--instance") == 0) {
            if (!ParseNumber(value, 63, &number))
                return UsageError("--instance takes a number from 0 to 63");
            options.instance = (unsigned)number;
        } else if (strcmp(option, "--description") == 0) {
            options.description = value;
            haveDescription = true;
        } else if (strcmp(option, "--service") == 0) {
            if (strcmp(value, "nv4") != 0 && strcmp(value, "nv") != 0)
                return UsageError("--service takes nv4 or nv");
            options.ntKey = simdriver::NtKey::Service;
            options.service = value;
        } else if (strcmp(option, "--display") == 0) {
            // Repeated options append, so devices are laid out in the order they are given.
            options.displaysBefore.push_back(ParseDisplay(value));
        } else if (strcmp(option, "--display-after") == 0) {
            options.displaysAfter.push_back(ParseDisplay(value));
        } else if (strcmp(option, "--stale") == 0) {
            options.staleBefore.push_back(value);
        } else if (strcmp(option, "--stale-after") == 0) {
            options.staleAfter.push_back(value);
        } else if (strcmp(option, "--device") == 0) {
            if (!ParseNumber(value, 9, &number))
                return UsageError("--device takes a number from 0 to 9");
            options.device = (unsigned)number;
        } else if (strcmp(option, "--for") == 0) {
            forExe = value;
        } else {
            return UsageError("unknown option");
        }
    }
    if (os == nullptr)
        return UsageError("install needs --os");
    simdriver::Layout layout;
    // The cast loses nothing: fourth is 2300, a parsed number of at most 65535, or a WORD from the
    // table.
    if (!simdriver::LayoutFor(os, (WORD)fourth, &layout))
        return UsageError("unknown Windows version for --os");
    // Fields are copied one by one, so a new option needs a line here to take effect. The kind and
    // family are not copied: they must stay as the Windows version set them.
    layout.instance = options.instance;
    if (haveDescription)
        layout.description = options.description;
    layout.ntKey = options.ntKey;
    layout.service = options.service;
    layout.device = options.device;
    layout.file = options.file;
    layout.videoAccess = options.videoAccess;
    layout.displaysBefore = options.displaysBefore;
    layout.displaysAfter = options.displaysAfter;
    layout.staleBefore = options.staleBefore;
    layout.staleAfter = options.staleAfter;
    layout.videoBeforeWine = options.videoBeforeWine;
    // Applied after LayoutFor, so --file-version replaces the version made from --fourth or
    // --generation wherever it stood on the command line.
    if (haveFileVersion) {
        layout.fileVersionMS = ms;
        layout.fileVersionLS = ls;
    }
    std::string error;
    if (!simdriver::Install(layout, &error)) {
        fprintf(stderr, "simdriver: %s\n", error.c_str());
        return 1;
    }
    // Done last, once the layout is in place; when it fails the status is 1 but the installed keys
    // and file remain.
    if (forExe != nullptr && !simdriver::SetAppVersion(forExe, os, &error)) {
        fprintf(stderr, "simdriver: %s\n", error.c_str());
        return 1;
    }
    if (forScript)
        PrintForScript(os, layout);
    else
        PrintLayout(layout);
    return 0;
}

} // namespace

// Commands other than install and help are matched together with their exact argument count, so a
// surplus or lacking argument falls through to the usage error at the end.
int main(int argc, char** argv) {
    if (argc < 2)
        return UsageError("no command");
    std::string command = argv[1];
    std::string error;
    if (command == "install")
        return Install(argc - 2, argv + 2);
    if (command == "remove" && argc == 2) {
        if (simdriver::Remove(&error))
            return 0;
        fprintf(stderr, "simdriver: %s\n", error.c_str());
        return 1;
    }
    if (command == "keep-device-map" && argc == 2) {
        simdriver::KeepDeviceMap();
        return 0;
    }
    if (command == "restore-video-access" && argc == 2) {
        if (simdriver::RestoreVideoAccess(&error))
            return 0;
        fprintf(stderr, "simdriver: %s\n", error.c_str());
        return 1;
    }
    if (command == "set-version" && argc == 4) {
        if (simdriver::SetAppVersion(argv[2], argv[3], &error))
            return 0;
        fprintf(stderr, "simdriver: %s\n", error.c_str());
        return 1;
    }
    // This call gives no reason for a failure, so the exit status alone tells of it.
    if (command == "clear-version" && argc == 3)
        return simdriver::ClearAppVersion(argv[2]) ? 0 : 1;
    if (command == "list" && argc == 2) {
        PrintList();
        return 0;
    }
    // Requested help goes to stdout with status 0, whereas the same text after a mistake goes to
    // stderr with status 2.
    if (command == "--help" || command == "help") {
        fputs(Usage, stdout);
        return 0;
    }
    return UsageError("unknown command or wrong number of arguments");
}
