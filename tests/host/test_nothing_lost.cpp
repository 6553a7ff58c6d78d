// Nothing lost: around every user action (each kind of tray click, the poll, opening the
// settings dialog and each of its commands), on every family and generation, the whole
// registry is compared before and after. The only differences allowed are the driver's
// catalogued values in its settings keys, each 4 bytes of the family's type, and the
// start-with-Windows entry. Other values beside the driver's, other programs' Run entries,
// other keys and the user's hive stay exactly as they were.
#include "app/app.h"
#include "common/state.h"
#include "dialog/settings_dialog.h"
#include "dialog_support.h"
#include "driver_checks.h"
#include "driver_facts.h"
#include "fake.h"
#include "program_facts.h"
#include "resources/resource_ids.h"
#include "tray/tray_icons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
using checks::InstanceKey;
using checks::KeyKind;

using program_facts::RunKeyPath;
const std::string NtKey =
    std::string(driver_facts::VideoRoot) + "\\{DEB039CC-B704-4F53-B43E-9DD4432FA2E9}\\0000";
using dialog_test::DialogFrame;
using dialog_test::TemplateControls;
using dialog_test::TemplateFor;

struct Platform {
    int family;
    LONG generation;
};

std::vector<Platform> Platforms() {
    std::vector<Platform> platforms;
    for (int family : driver_facts::Families)
        for (LONG generation : driver_facts::Generations)
            platforms.push_back({family, generation});
    return platforms;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in Platform's
// namespace; without it a failing parameter would be printed as raw bytes.
void PrintTo(const Platform& platform, std::ostream* out) {
    *out << driver_facts::FamilyName(platform.family) << " gen " << platform.generation;
}

// Things that belong to others and must survive: neighbours of the driver's values (some
// of the catalogue's names among them, stored in odd forms), keys below the settings keys,
// other programs' start entries, and the user's own hive.
void AddNeighbours(const std::string& key, DWORD type) {
    fake::SetDword(key, "TEXTUREQUALITY", 3, type);
    fake::SetString(key, "DriverDesc", "NVIDIA GeForce4 Ti 4600");
    fake::SetValue(key, "Binary blob", REG_BINARY, std::vector<uint8_t>(300, 0x5A));
    // An empty name means the key's default value: a write that lost its value name would land
    // here and show in the snapshot.
    fake::SetValue(key, "", REG_SZ, {'d', 'e', 'f', 0});
    fake::AddKey(key + "\\Profiles\\Default");
    // The name is a driver value's, but the key is one level too deep to be a settings key, so a
    // change here counts as a loss.
    fake::SetDword(key + "\\Profiles\\Default", driver_facts::Win9xNames.d3dQuality, 7, type);
}

// Fills the program's globals directly instead of running its startup, and gives the registry
// neighbours for the actions to leave alone. Both key paths have to name keys that exist here,
// because no action may create one.
void BuildMachine(const Platform& platform) {
    fake::Reset();
    OsFamily = platform.family;
    DriverGeneration = platform.generation;
    moduleInstance = (HINSTANCE)0x400000;
    hiddenWindow = fake::HiddenWindowHandle();
    fake::SetModuleFileName("C:\\Program Files\\Velkari\\Velkari.exe");
    fake::SetString(RunKeyPath, "OtherTool", "C:\\Tools\\other.exe");
    fake::SetString("Software\\Vendor\\Tool", "Setting", "keep me");
    fake::SetValue("Control Panel\\Desktop", "Wallpaper", REG_SZ, {'x', 0}, HKEY_CURRENT_USER);
    if (platform.family == Win9x) {
        fake::SetString("Enum\\PCI\\VEN_10DE&DEV_0110\\000800", "DeviceDesc", "GeForce2 MX");
        fake::SetString("Enum\\PCI\\VEN_10DE&DEV_0110\\000800", "Driver", "Display\\0001");
        // These instances leave gaps on purpose: keys for the numbers between them must not
        // appear.
        for (unsigned n : {0u, 1u, 5u, 63u}) {
            AddNeighbours(InstanceKey(n, KeyKind::Direct3D), REG_DWORD);
            AddNeighbours(InstanceKey(n, KeyKind::OpenGL), REG_DWORD);
        }
        // Instance 64 is beyond the instances written; nothing there may change.
        AddNeighbours(InstanceKey(64, KeyKind::Direct3D), REG_DWORD);
        // Eight bytes where a number takes four, in the very instance that the paths below select.
        // An action may replace it with a proper four-byte value or leave it as it is.
        fake::SetValue(InstanceKey(1, KeyKind::OpenGL), driver_facts::Win9xNames.oglQuality,
                       REG_BINARY, std::vector<uint8_t>(8, 2));
        std::strcpy(Direct3DKeyPath, InstanceKey(1, KeyKind::Direct3D).c_str());
        std::strcpy(OpenGLKeyPath, InstanceKey(1, KeyKind::OpenGL).c_str());
    } else {
        fake::AddKey(std::string(driver_facts::VideoRoot) + "\\{0A0A0A0A-0000}\\0000");
        AddNeighbours(NtKey, REG_BINARY);
        // Odd twice over for this family, whose numbers are four bytes of REG_BINARY: it is two
        // bytes long and typed REG_DWORD.
        fake::SetValue(NtKey, driver_facts::NtNames.oglQuality, REG_DWORD, {2, 0});
        fake::SetString(driver_facts::ServiceKeyPath("nv4", 0), "Device Description",
                        "NVIDIA GeForce4 Ti 4600");
        std::strcpy(Direct3DKeyPath, NtKey.c_str());
        std::strcpy(OpenGLKeyPath, NtKey.c_str());
    }
    ShownState = {0, 0};
}

struct Action {
    std::string name;
    std::function<void()> run;
};

// Calls the window procedure directly, past the message queue, so the action is finished when this
// returns and the registry can be compared.
LRESULT ToHiddenWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    return HiddenWindowProc(hiddenWindow, message, wParam, lParam);
}

// Every action a user can take on this platform, in an order that visits every state.
std::vector<Action> Actions(const Platform& platform, HWND* dialog) {
    std::vector<Action> actions;
    std::vector<UINT> clicks;
    using namespace program_facts;
    // From generation 12 on there is one click per mode, whatever the family. Below that Nt4 has
    // the OpenGL clicks alone, and the other families have those of both APIs.
    if (platform.generation >= 12)
        for (const TrayState& mode : ModeStates)
            clicks.push_back(mode.message);
    else if (platform.family == Nt4)
        clicks = {OglOff.message, OglOn.message};
    else
        clicks = {D3DOff.message, OglOff.message, D3DOn.message, OglOn.message};
    for (UINT click : clicks) {
        actions.push_back({"left click 0x" + std::to_string(click - WM_USER),
                           [click] { ToHiddenWindow(click, 0, WM_LBUTTONDOWN); }});
        actions.push_back({"poll", [] { ToHiddenWindow(WM_TIMER, POLL_TIMER_ID, 0); }});
    }
    actions.push_back({"right click: the dialog opens and closes", [platform, clicks] {
                           fake::OnDialogBox([platform](LPCSTR, DLGPROC proc) -> INT_PTR {
                               HWND opened = fake::MakeDialog(
                                   TemplateControls(TemplateFor(platform.generation)), DialogFrame);
                               proc(opened, WM_INITDIALOG, 0, 0);
                               proc(opened, WM_ACTIVATE, WA_INACTIVE, 0);
                               return 0;
                           });
                           ToHiddenWindow(clicks[0], 0, WM_RBUTTONDOWN);
                       }});
    // Sets the handle when it runs, not when the list is built. The commands below hold the
    // pointer and read the handle through it, so this action has to stay ahead of them; in the
    // second round it gives them a new dialog.
    actions.push_back({"dialog opens", [platform, dialog] {
                           *dialog = fake::MakeDialog(
                               TemplateControls(TemplateFor(platform.generation)), DialogFrame);
                           SettingsDialogProc(*dialog, WM_INITDIALOG, 0, 0);
                       }});
    for (int id : TemplateControls(TemplateFor(platform.generation))) {
        auto command = [dialog, id] {
            SettingsDialogProc(*dialog, WM_COMMAND, MAKEWPARAM(id, 0 /* BN_CLICKED */), 0);
        };
        if (id == IDC_AUTOSTART) {
            for (int check : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED})
                actions.push_back(
                    {"start with Windows " + std::to_string(check), [dialog, check, command] {
                         fake::DialogControls(*dialog)[IDC_AUTOSTART].check = check;
                         command();
                     }});
        } else if (id == IDC_REMOVE) {
            // Answers are queued before the command that asks for them: one for a No to the first
            // question, two where a Yes leads to a second one.
            std::vector<std::vector<int>> answerSets = {{IDNO}, {IDYES, IDYES}, {IDYES, IDNO}};
            for (const std::vector<int>& answers : answerSets)
                actions.push_back({"remove from tray, answers " + std::to_string(answers.size()),
                                   [answers, command] {
                                       for (int answer : answers)
                                           fake::QueueMessageBoxAnswer(answer);
                                       command();
                                   }});
        } else {
            actions.push_back({"dialog command " + std::to_string(id), command});
        }
    }
    return actions;
}

class NothingLost : public testing::TestWithParam<Platform> {};

// The machine is built once, not before each action, so an action starts from what the earlier
// ones left and the order of the list matters. Comparing around one action at a time lets the
// trace name the one that changed too much.
TEST_P(NothingLost, EachUserActionChangesOnlyTheDriversValuesAndTheStartEntry) {
    const Platform& platform = GetParam();
    BuildMachine(platform);
    // The one value outside the driver's that may change, written as the checkers take it: root,
    // key path in lower case, a bar, value name.
    std::string runEntry = "hklm\\" + checks::Lower(RunKeyPath) + "|velkari";
    HWND dialog = nullptr;
    std::vector<Action> actions = Actions(platform, &dialog);
    // Twice round, so that every switch and choice is also left again.
    for (int round = 0; round < 2; round++) {
        for (const Action& action : actions) {
            SCOPED_TRACE(action.name + ", round " + std::to_string(round + 1));
            fake::Snapshot before = fake::TakeSnapshot();
            // The journal keeps the earlier actions' calls, so its length at this point marks
            // where this action's calls begin.
            size_t journalStart = fake::RegJournal().size();
            action.run();
            EXPECT_EQ(checks::CheckKeysClosed(action.name.c_str()), "");
            // Calls and outcome are both checked: a value changed and then put back leaves the two
            // snapshots equal, but its calls stay in the journal.
            EXPECT_EQ(checks::CheckRegistryCalls(journalStart, platform.family, platform.generation,
                                                 Direct3DKeyPath, true, {runEntry}),
                      "");
            EXPECT_EQ(fake::CreatedKeyCount(), 0);
            EXPECT_EQ(checks::CheckSnapshotChange(before, fake::TakeSnapshot(), platform.family,
                                                  platform.generation, Direct3DKeyPath, {runEntry}),
                      "");
        }
    }
}

// GoogleTest allows letters, digits and underscores in a parameter's name and wants no name twice,
// so the suffix needs the family and the generation together.
INSTANTIATE_TEST_SUITE_P(Platforms, NothingLost, testing::ValuesIn(Platforms()),
                         [](const testing::TestParamInfo<Platform>& info) {
                             return driver_facts::FamilyName(info.param.family) + "_gen" +
                                    std::to_string(info.param.generation);
                         });

} // namespace
