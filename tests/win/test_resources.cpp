// The resources of the built Velkari.exe, read back through the real resource API: which
// resources exist and in which language, the dialog templates byte by byte against their
// tables, the radio groups of real dialogs made from them, the icons, the banner and the
// version block. What each icon id and the banner show is compared with what the picture
// generator (tools/lib/resgen, built into this test) draws for that state, and each icon's
// label is read by glyphs of this test's own.
#include "resgen/resgen.h"
#include "resources/resource_ids.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The language id works out as sublanguage 3 shifted left ten bits plus primary language 0x0A,
// which is 0x0C0A. The version block tests expect the same number, as translation[0] and as the
// first half of the table name 0c0a04b0.
const WORD Spanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);

// Takes the path of the running test program, keeps everything up to and including its last
// separator and appends the name. If there were no separator, find_last_of would give npos, npos +
// 1 wraps to 0, and the bare name would be returned.
std::string ExePath(const char* name) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, length);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + name;
}

// ---------------------------------------------------------------------------------------------
// Reading a dialog template (the extended layout) into plain values.

struct NameOrId {
    // Tells which of the two other fields counts: id when true, name when false. An absent menu or
    // class is a false isId with an empty name, and the template test checks both parts.
    bool isId = false;
    WORD id = 0;
    std::string name;
};

// One control of a template, in the order ParseDialog reads it. Positions and sizes are in dialog
// units, not pixels. The plain numbers have no initial value, so an item means something only
// after ParseDialog has filled it.
struct ItemTemplate {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    NameOrId windowClass, title;
    WORD extraCount;
};

// The header fields follow the order in which they are stored. The font fields from pointSize to
// face are filled only when style contains DS_SETFONT.
struct DialogTemplate {
    WORD version, signature;
    DWORD helpId, exStyle, style;
    WORD count;
    short x, y, cx, cy;
    NameOrId menu, windowClass;
    std::string title;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::string face;
    std::vector<ItemTemplate> items;
};

// Walks a resource image with bounds checks; any read past the end marks it failed.
struct Reader {
    // The reader borrows these bytes, so the buffer must outlive it. Callers set the fields by
    // position, {data, size} or {data, size, at}, so the order of the first three members matters.
    const BYTE* data;
    size_t size;
    size_t at = 0;
    bool failed = false;

    // A read that does not fit returns zero and leaves the position where it was. Callers can
    // therefore go on reading and look at failed once at the end.
    template <typename T> T Get() {
        T value{};
        if (at + sizeof(T) > size) {
            failed = true;
            return value;
        }
        // Copied rather than read through a cast pointer, since nothing ensures that the address
        // suits the alignment of T.
        std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    // A zero-terminated UTF-16 string; every text here is plain ASCII.
    std::string String() {
        // The terminator is consumed, so the position ends up just behind it. A failed read also
        // yields zero and ends the loop, so an unterminated string cannot run past the buffer. A
        // character outside ASCII becomes '?' and will then differ from the expected text.
        std::string text;
        for (WORD c = Get<WORD>(); c != 0 && !failed; c = Get<WORD>())
            text += c < 0x80 ? char(c) : '?';
        return text;
    }
    // The field has two forms. The word 0xFFFF announces a number in the next word: FF FF 80 00
    // gives id 0x0080. Anything else is a string starting right here, so the marker is consumed
    // only when it matches; 00 00 is simply an empty name.
    NameOrId NameOrOrdinal() {
        NameOrId value;
        if (at + 2 <= size && data[at] == 0xFF && data[at + 1] == 0xFF) {
            at += 2;
            value.isId = true;
            value.id = Get<WORD>();
        } else {
            value.name = String();
        }
        return value;
    }
    // Rounds up relative to the start of the data, not to a memory address: 26 becomes 28 and 28
    // stays 28. The position may land past the end here; the next Get notices that.
    void AlignTo(size_t boundary) { at = (at + boundary - 1) / boundary * boundary; }
};

// Reads the fields strictly in stored order, since each position depends on the lengths of the
// strings before it. On false, the output may be partly filled and must not be used. Bytes left
// over after the last control are accepted.
bool ParseDialog(const BYTE* data, size_t size, DialogTemplate* out) {
    Reader r{data, size};
    DialogTemplate& d = *out;
    d.version = r.Get<WORD>();
    d.signature = r.Get<WORD>();
    d.helpId = r.Get<DWORD>();
    d.exStyle = r.Get<DWORD>();
    d.style = r.Get<DWORD>();
    d.count = r.Get<WORD>();
    d.x = r.Get<short>();
    d.y = r.Get<short>();
    d.cx = r.Get<short>();
    d.cy = r.Get<short>();
    d.menu = r.NameOrOrdinal();
    d.windowClass = r.NameOrOrdinal();
    d.title = r.String();
    // These fields exist in the template only when the style asks for a font. Reading them without
    // the flag would swallow the start of the first control and shift everything after it.
    if (d.style & DS_SETFONT) {
        d.pointSize = r.Get<WORD>();
        d.weight = r.Get<WORD>();
        d.italic = r.Get<BYTE>();
        d.charset = r.Get<BYTE>();
        d.face = r.String();
    }
    // The count comes from the data itself, so the loop also stops at the first failed read; a
    // count that is too large cannot keep adding items.
    for (int i = 0; i < d.count && !r.failed; ++i) {
        // Each control starts on a four-byte boundary, while the strings and extra data before it
        // can end anywhere. The padding has to be skipped before the first field is read.
        r.AlignTo(4);
        ItemTemplate item;
        item.helpId = r.Get<DWORD>();
        item.exStyle = r.Get<DWORD>();
        item.style = r.Get<DWORD>();
        item.x = r.Get<short>();
        item.y = r.Get<short>();
        item.cx = r.Get<short>();
        item.cy = r.Get<short>();
        item.id = r.Get<DWORD>();
        item.windowClass = r.NameOrOrdinal();
        item.title = r.NameOrOrdinal();
        item.extraCount = r.Get<WORD>();
        // The creation data is skipped unread, which moves the position without a bounds check.
        // For the last control no later read would notice an overrun, which is why the return
        // value also compares the position with the size.
        r.at += item.extraCount;
        d.items.push_back(item);
    }
    return !r.failed && r.at <= size;
}

// ---------------------------------------------------------------------------------------------
// What the templates must hold.

enum Kind { Radio, GroupBox, CheckBox, PushButton, Banner };

// What all controls of one kind have in common; whatever differs from row to row is kept in
// ControlRow. The template test joins the two to get the full expected style.
struct KindTraits {
    WORD classAtom;
    DWORD style; // besides WS_CHILD | WS_VISIBLE and the row's further bits
    DWORD exStyle;
};

// Indexed by Kind, so the entries must stay in the order of that enum. Atom 0x0080 is the
// predefined button class, which covers radios, group boxes, check boxes and push buttons alike;
// 0x0082 is the static class used for the banner.
const KindTraits Kinds[] = {
    {0x0080, BS_AUTORADIOBUTTON, 0}, {0x0080, BS_GROUPBOX, 0},
    {0x0080, BS_AUTOCHECKBOX, 0},    {0x0080, BS_PUSHBUTTON, WS_EX_STATICEDGE},
    {0x0082, SS_BITMAP, 0},
};

struct ControlRow {
    Kind kind;
    // Controls that are not addressed individually have -1, which the template stores as
    // 0xFFFFFFFF; the test converts the id to DWORD before comparing.
    int id;
    const char* text; // null for the banner, whose text is the bitmap's id
    // Bits that belong to this row alone, here WS_GROUP or WS_TABSTOP. They are compared exactly,
    // so a tab stop missing from the table or one too many in the template fails the test.
    DWORD further;
    short x, y, cx, cy;
};

struct DialogRows {
    int id;
    short cx, cy;
    std::vector<ControlRow> controls;
};

// Rows stand in template order, which is also the order Windows uses for tabbing and for radio
// groups, and they are compared index by index. Ids carry different meanings per dialog: "3x3" is
// 1008 in the first and 1007 in the second, which has no "2x2 (special)" row. Texts must match
// character for character.
const DialogRows Dialogs[] = {
    {IDD_SETTINGS_GEN6,
     219,
     115,
     {
         {Radio, 1000, "1.5x1.5", WS_GROUP, 26, 12, 75, 10},
         {GroupBox, -1, "OpenGL Antialias Quality", 0, 22, 0, 91, 53},
         {Radio, 1001, "2x2 (recomended)", 0, 26, 24, 75, 10},
         {Radio, 1002, "2x2 (hires mipmaps)", 0, 26, 37, 76, 10},
         {GroupBox, -1, "Direct3D Antialiasing Quality", 0, 116, 0, 102, 114},
         {Radio, 1004, "1x2 (good for car games)", WS_GROUP, 119, 11, 93, 10},
         {Radio, 1005, "2x2 (recomended)", 0, 119, 24, 93, 10},
         {Radio, 1006, "2x2 (hires mipmaps)", 0, 119, 36, 93, 10},
         {Radio, 1007, "2x2 (special)", 0, 119, 49, 93, 10},
         {Radio, 1008, "3x3", 0, 119, 62, 93, 10},
         {Radio, 1009, "3x3 (hires mipmaps)", 0, 119, 75, 93, 10},
         {Radio, 1010, "4x4", 0, 119, 88, 93, 10},
         {Radio, 1011, "4x4 (hires mipmaps)", 0, 119, 100, 93, 10},
         {GroupBox, -1, "Other Options", 0, 22, 56, 91, 58},
         {CheckBox, 1012, "Load in Tray at startup", WS_TABSTOP, 26, 67, 84, 10},
         {PushButton, 1014, "Remove from Tray", WS_TABSTOP, 32, 97, 71, 11},
         {PushButton, 1013, "About", WS_TABSTOP, 32, 82, 71, 11},
         {Banner, -1, nullptr, 0, 0, 0, 18, 88},
     }},
    {IDD_SETTINGS_GEN5,
     220,
     114,
     {
         {Radio, 1000, "1.5x1.5", WS_GROUP, 26, 12, 75, 10},
         {GroupBox, -1, "OpenGL Antialias Quality", 0, 22, 0, 91, 53},
         {Radio, 1001, "2x2 (recomended)", 0, 26, 24, 75, 10},
         {Radio, 1002, "2x2 (hires mipmaps)", 0, 26, 37, 76, 10},
         {GroupBox, -1, "Direct3D Antialiasing Quality", 0, 117, 0, 101, 114},
         {Radio, 1004, "1x2 (good for car games)", WS_GROUP, 119, 11, 93, 10},
         {Radio, 1005, "2x2 (recomended)", 0, 119, 24, 93, 10},
         {Radio, 1006, "2x2 (hires mipmaps)", 0, 119, 36, 93, 10},
         {Radio, 1007, "3x3", 0, 119, 49, 93, 10},
         {Radio, 1008, "3x3 (hires mipmaps)", 0, 119, 62, 93, 10},
         {Radio, 1009, "4x4", 0, 119, 75, 93, 10},
         {Radio, 1010, "4x4 (hires mipmaps)", 0, 119, 87, 93, 10},
         {GroupBox, -1, "Other Options", 0, 22, 56, 91, 58},
         {CheckBox, 1012, "Load in Tray at startup", WS_TABSTOP, 26, 67, 84, 10},
         {PushButton, 1014, "Remove from Tray", WS_TABSTOP, 32, 97, 71, 11},
         {PushButton, 1013, "About", WS_TABSTOP, 32, 82, 71, 11},
         {Banner, -1, nullptr, 0, 0, 0, 20, 115},
     }},
    {IDD_SETTINGS_MODES,
     142,
     115,
     {
         {GroupBox, -1, "Antialias Quality", 0, 22, 0, 120, 56},
         {Radio, 1001, "2x AA", 0, 27, 21, 60, 10},
         {Radio, 1002, "4x AA (nicest)", 0, 27, 31, 61, 10},
         {GroupBox, -1, "Other Options", 0, 22, 58, 119, 56},
         {CheckBox, 1012, "Load at startup", WS_TABSTOP, 49, 69, 63, 10},
         {PushButton, 1014, "Remove from Tray", WS_TABSTOP, 49, 98, 68, 11},
         {PushButton, 1013, "About", WS_TABSTOP, 49, 83, 68, 11},
         {Banner, -1, nullptr, 0, 0, 0, 19, 114},
         {Radio, 1000, "No AA (fastest)", 0, 27, 11, 61, 10},
         {Radio, 1003, "Quincunx AA (GeForce3 Only)", 0, 27, 41, 109, 10},
     }},
};

// WS_VISIBLE is not among these bits, so a dialog created from a template stays hidden until
// something shows it. The tests below rely on that to work with real dialogs without putting them
// on the screen.
const DWORD DialogStyle =
    WS_POPUP | DS_SETFOREGROUND | DS_NOIDLEMSG | DS_MODALFRAME | DS_SETFONT | DS_NOFAILCREATE;

// ---------------------------------------------------------------------------------------------

class Resources : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        path = ExePath("Velkari.exe");
        // Loaded as data, the program is mapped without running its code or resolving its imports,
        // yet the resource functions accept the handle. It is loaded once for the suite, and the
        // tests only read from it.
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
    // The load result is checked here and not in SetUpTestSuite, so that each test reports the
    // failure itself. A fatal failure in SetUp also keeps the test body from running with a null
    // module.
    void SetUp() override { ASSERT_NE(module, nullptr) << "cannot load " << path; }

    // The bytes of one resource in the program's language; empty when it is missing.
    static std::vector<BYTE> Resource(LPCSTR type, LPCSTR name) {
        // Asks for the Spanish version by name, not for whatever the user's language would select,
        // so the result does not depend on the language settings of the machine.
        HRSRC found = FindResourceExA(module, type, name, Spanish);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module, found);
        const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
        DWORD size = SizeofResource(module, found);
        // The locked pointer refers to the mapped module and needs no release of its own. Copying
        // the bytes gives callers a buffer that is independent of the module and carries its own
        // size for the bounds checks.
        return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
    }

    // Static because the suite-wide setup runs without a test object. The version test uses this
    // path directly, since the version functions read from a file and not from a module handle.
    static std::string path;
    static HMODULE module;
};

std::string Resources::path;
HMODULE Resources::module = nullptr;

// The last parameter carries the address of the caller's set through the enumeration. A type named
// by a string is recorded as the largest integer, which matches no expected entry and so makes the
// comparison fail instead of going unnoticed.
BOOL CALLBACK CollectType(HMODULE, LPSTR type, LONG_PTR param) {
    auto* types = reinterpret_cast<std::set<ULONG_PTR>*>(param);
    // Every type here is predefined, so named by an integer.
    types->insert(IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : ~ULONG_PTR(0));
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto* names = reinterpret_cast<std::set<ULONG_PTR>*>(param);
    // Names given as strings collapse into one impossible number, as with the types. Only integer
    // names can therefore satisfy the expected sets.
    names->insert(IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR(0));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
    // Gathers every language a resource exists in. Comparing the whole set catches an additional
    // language, which looking up the Spanish one alone would not.
    reinterpret_cast<std::set<WORD>*>(param)->insert(language);
    return TRUE;
}

struct TypeNames {
    LPCSTR type;
    std::set<ULONG_PTR> names;
};

// The numbers are written out rather than taken from resource_ids.h, so a renumbering in that
// header shows up here. RT_ICON has no row: its images are numbered separately from the groups
// that refer to them, and another test counts them.
const TypeNames ExpectedNames[] = {
    {RT_GROUP_ICON, {101, 102, 103, 104, 110, 111, 112, 113, 114}},
    {RT_BITMAP, {108}},
    {RT_DIALOG, {104, 105, 106}},
    {RT_VERSION, {1}},
};

TEST_F(Resources, CarriesExactlyTheListedResourcesAllInSpanish) {
    // No menu, string table, accelerators or manifest: only these types.
    std::set<ULONG_PTR> types;
    EnumResourceTypesA(module, CollectType, reinterpret_cast<LONG_PTR>(&types));
    // The single images have to be added by hand because ExpectedNames lists only the groups;
    // without this the set would lack a type that every icon group needs.
    std::set<ULONG_PTR> expectedTypes = {reinterpret_cast<ULONG_PTR>(RT_ICON)};
    for (const TypeNames& expected : ExpectedNames)
        expectedTypes.insert(reinterpret_cast<ULONG_PTR>(expected.type));
    EXPECT_EQ(types, expectedTypes);

    for (const TypeNames& expected : ExpectedNames) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(expected.type));
        std::set<ULONG_PTR> names;
        EnumResourceNamesA(module, expected.type, CollectName, reinterpret_cast<LONG_PTR>(&names));
        EXPECT_EQ(names, expected.names);
        for (ULONG_PTR name : expected.names) {
            SCOPED_TRACE(name);
            EXPECT_NE(FindResourceExA(module, expected.type, MAKEINTRESOURCEA(name), Spanish),
                      nullptr);
            std::set<WORD> languages;
            EnumResourceLanguagesA(module, expected.type, MAKEINTRESOURCEA(name), CollectLanguage,
                                   reinterpret_cast<LONG_PTR>(&languages));
            // Equality with a set of one means that the resource exists in Spanish and in no other
            // language.
            EXPECT_EQ(languages, std::set<WORD>{Spanish});
        }
    }
}

TEST_F(Resources, IconImagesAreEighteenAllInSpanish) {
    std::set<ULONG_PTR> names;
    EnumResourceNamesA(module, RT_ICON, CollectName, reinterpret_cast<LONG_PTR>(&names));
    EXPECT_EQ(names.size(), 18u); // two for each of the nine groups
    for (ULONG_PTR name : names) {
        std::set<WORD> languages;
        EnumResourceLanguagesA(module, RT_ICON, MAKEINTRESOURCEA(name), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(languages, std::set<WORD>{Spanish}) << name;
    }
}

// Each dialog is parsed, its header compared with values common to all three, and then every
// control compared with the row at the same index. A fatal failure ends the whole test, so the
// dialogs after it are not examined in that run.
TEST_F(Resources, DialogTemplatesMatchTheirTables) {
    for (const DialogRows& expected : Dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << expected.id);
        std::vector<BYTE> bytes = Resource(RT_DIALOG, MAKEINTRESOURCEA(expected.id));
        ASSERT_FALSE(bytes.empty());
        DialogTemplate d;
        ASSERT_TRUE(ParseDialog(bytes.data(), bytes.size(), &d));

        EXPECT_EQ(d.version, 1);
        EXPECT_EQ(d.signature, 0xFFFF);
        EXPECT_EQ(d.helpId, 0u);
        EXPECT_EQ(d.exStyle, DWORD(WS_EX_TOOLWINDOW));
        EXPECT_EQ(d.style, DialogStyle);
        // The same style as a plain number: 0x80000000 for the popup, then 0x200, 0x100, 0x80,
        // 0x40 and 0x10 for the dialog bits, which add up to 0x3D0. It pins the value
        // independently of the named constants.
        EXPECT_EQ(d.style, 0x800003D0u);
        EXPECT_EQ(d.cx, expected.cx);
        EXPECT_EQ(d.cy, expected.cy);
        EXPECT_FALSE(d.menu.isId);
        EXPECT_EQ(d.menu.name, "");
        EXPECT_FALSE(d.windowClass.isId);
        EXPECT_EQ(d.windowClass.name, "");
        EXPECT_EQ(d.title, "");
        EXPECT_EQ(d.pointSize, 8);
        EXPECT_EQ(d.weight, 0);
        EXPECT_EQ(d.italic, 0);
        EXPECT_EQ(d.charset, 1);
        EXPECT_EQ(d.face, "MS Sans Serif");

        // Both sizes must agree with the table before the loop, because the loop uses one index
        // for the parsed items and the expected rows.
        ASSERT_EQ(d.count, expected.controls.size());
        ASSERT_EQ(d.items.size(), expected.controls.size());
        for (size_t i = 0; i < d.items.size(); ++i) {
            const ItemTemplate& item = d.items[i];
            const ControlRow& row = expected.controls[i];
            const KindTraits& kind = Kinds[row.kind];
            SCOPED_TRACE(testing::Message() << "control #" << i + 1);
            EXPECT_EQ(item.helpId, 0u);
            EXPECT_EQ(item.exStyle, kind.exStyle);
            // The full style must match, not just the interesting bits. For radio 1000 in the
            // first dialog that is 0x40000000 | 0x10000000 | 9 | 0x20000, or 0x50020009.
            EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | kind.style | row.further);
            EXPECT_EQ(item.x, row.x);
            EXPECT_EQ(item.y, row.y);
            EXPECT_EQ(item.cx, row.cx);
            EXPECT_EQ(item.cy, row.cy);
            EXPECT_EQ(item.id, DWORD(row.id));
            EXPECT_TRUE(item.windowClass.isId) << item.windowClass.name;
            EXPECT_EQ(item.windowClass.id, kind.classAtom);
            // A row with text expects a string title. The banner's title must be a number instead,
            // the id of the bitmap that the static control loads for itself.
            if (row.text) {
                EXPECT_FALSE(item.title.isId);
                EXPECT_EQ(item.title.name, row.text);
            } else {
                EXPECT_TRUE(item.title.isId);
                EXPECT_EQ(item.title.id, IDB_BANNER);
            }
            EXPECT_EQ(item.extraCount, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Real dialogs made from the templates.

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // True for WM_INITDIALOG lets the dialog manager set the default focus; false for everything
    // else leaves the message to its default handling. Clicks therefore cause no reaction beyond
    // what the controls do on their own.
    return message == WM_INITDIALOG;
}

// Owns a hidden modeless dialog for the length of a scope. Creation can fail and leave window
// null, so tests check it before using the other methods. No message loop is needed, because the
// messages are sent straight to the controls.
class Dialog {
  public:
    Dialog(HMODULE module, int id) {
        window = CreateDialogParamA(module, MAKEINTRESOURCEA(id), nullptr, QuietDialogProc, 0);
    }
    ~Dialog() {
        if (window)
            DestroyWindow(window);
    }
    // BM_CLICK acts like a press and release of the mouse, so an automatic radio button also
    // clears the others in its group. Setting the check state directly would bypass the grouping
    // that these tests are about.
    void Click(int id) { SendDlgItemMessageA(window, id, BM_CLICK, 0, 0); }
    // A missing control answers zero, which reads as not checked. Whether a control exists has to
    // be tested separately with GetDlgItem.
    bool Checked(int id) {
        return SendDlgItemMessageA(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    HWND window = nullptr;
};

// A radio group runs from a control with WS_GROUP to the next one that has it. In these two
// dialogs 1000 and 1004 carry the bit, which splits the radios in two; without it on 1004, a
// Direct3D choice would clear the OpenGL one.
TEST_F(Resources, OpenGlAndDirect3DRadiosAreSeparateGroupsInTheSwitchDialogs) {
    struct Case {
        int dialog;
        // The highest Direct3D radio in that dialog: the first has eight, 1004 to 1011, and the
        // second has seven, 1004 to 1010.
        int lastD3d;
    };
    for (Case c : {Case{IDD_SETTINGS_GEN6, 1011}, Case{IDD_SETTINGS_GEN5, 1010}}) {
        SCOPED_TRACE(c.dialog);
        Dialog dialog(module, c.dialog);
        ASSERT_NE(dialog.window, nullptr);
        EXPECT_EQ(GetDlgItem(dialog.window, IDC_QUALITY_3), nullptr);
        if (c.dialog == IDD_SETTINGS_GEN5) {
            EXPECT_EQ(GetDlgItem(dialog.window, IDC_D3D_QUALITY_7), nullptr);
        }

        dialog.Click(1001);
        dialog.Click(1006);
        EXPECT_TRUE(dialog.Checked(1001));
        EXPECT_TRUE(dialog.Checked(1006));
        // A choice in one group leaves the other group's choice alone.
        dialog.Click(1002);
        EXPECT_TRUE(dialog.Checked(1002));
        EXPECT_FALSE(dialog.Checked(1001));
        EXPECT_TRUE(dialog.Checked(1006));
        // Clicking the last radio shows that the group reaches that far: 1006 must lose its mark
        // while 1002, in the other group, keeps it.
        dialog.Click(c.lastD3d);
        EXPECT_TRUE(dialog.Checked(c.lastD3d));
        EXPECT_FALSE(dialog.Checked(1006));
        EXPECT_TRUE(dialog.Checked(1002));
        dialog.Click(1000);
        dialog.Click(1004);
        // After both first radios are clicked, every radio is examined, not just the ones used so
        // far, so exactly one per group must be left checked. These dialogs have no control 1003,
        // hence the gap.
        for (int id = 1000; id <= c.lastD3d; ++id) {
            if (id == 1003)
                continue;
            EXPECT_EQ(dialog.Checked(id), id == 1000 || id == 1004) << id;
        }
        // The check box is no part of either group.
        dialog.Click(IDC_AUTOSTART);
        EXPECT_TRUE(dialog.Checked(IDC_AUTOSTART));
        EXPECT_TRUE(dialog.Checked(1000));
        EXPECT_TRUE(dialog.Checked(1004));
    }
}

// No control in this template has WS_GROUP, so all radios share one group even though 1000 and
// 1003 stand at the end, behind the buttons and the banner.
TEST_F(Resources, ModeDialogRadiosAreOneGroup) {
    Dialog dialog(module, IDD_SETTINGS_MODES);
    ASSERT_NE(dialog.window, nullptr);
    for (int id = IDC_D3D_QUALITY_0; id <= IDC_D3D_QUALITY_7; ++id)
        EXPECT_EQ(GetDlgItem(dialog.window, id), nullptr) << id;
    // The order moves between the radios at the start of the template and those at its end in both
    // directions. After each click exactly one of the four may be checked, so a group split
    // anywhere would leave two marks.
    for (int chosen : {1000, 1003, 1001, 1002, 1000, 1003}) {
        dialog.Click(chosen);
        for (int id = 1000; id <= 1003; ++id)
            EXPECT_EQ(dialog.Checked(id), id == chosen) << "chose " << chosen << ", " << id;
    }
}

// ---------------------------------------------------------------------------------------------
// Icons and the banner bitmap.

// What each icon id stands for: the label it shows and its disc.
struct IconRow {
    int id;
    const char* label; // as the 32 by 32 image shows it
    bool on;           // green disc, else red
};

// Binds each id to the state it must show. Both picture tests work through this table, so an icon
// whose picture was swapped with another's fails under its own id.
const IconRow IconRows[] = {
    {IDI_APP, "FS", true},       {IDI_D3D_OFF, "D3D", false}, {IDI_D3D_ON, "D3D", true},
    {IDI_OGL_OFF, "OGL", false}, {IDI_OGL_ON, "OGL", true},   {IDI_MODE_NONE, "NO", false},
    {IDI_MODE_2X, "2x", true},   {IDI_MODE_4X, "4x", true},   {IDI_MODE_QUINCUNX, "Qx", true},
};

#pragma pack(push, 2)
// The layout in the resource must be matched byte for byte. With two-byte packing the directory
// has 6 bytes and an entry 14; default packing would round the entry up to 16 and every offset
// after the first would be wrong.
struct GroupIconDir {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    // The number of the RT_ICON resource holding this image. It links the group to the picture,
    // and the tests use it for their next lookup.
    WORD id;
};
#pragma pack(pop)

// Position matters: the four-bit pixels index this table, 0 being black, 9 red, 10 lime and 15
// white. The generator's icon pixels are translated through it as well, so both sides end up as
// comparable colours.
const COLORREF StandardPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// One decoded icon image: colours top-down, and whether its mask is all zero.
struct IconImage {
    int size = 0;
    std::vector<COLORREF> pixels;
    bool opaque = false;
    // No range check; x and y must lie from 0 to size - 1. Row 0 is the top of the picture.
    COLORREF At(int x, int y) const { return pixels[size_t(y) * size + x]; }
};

// Checks the header and palette of a 4-bit icon image of the given size and decodes it.
void DecodeIconImage(const std::vector<BYTE>& bytes, int size, IconImage* image) {
    // The header and sixteen palette entries take 40 + 64 = 104 bytes and must be there before
    // they are read. The assertions here return only from this function, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER) + 64);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, size);
    // An icon image states twice its real height, because the one-bit mask follows the colour rows
    // in the same block.
    EXPECT_EQ(header.biHeight, 2 * size); // colour bits and mask
    EXPECT_EQ(header.biPlanes, 1);
    ASSERT_EQ(header.biBitCount, 4);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    ASSERT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 16);
    const BYTE* palette = bytes.data() + 40;
    COLORREF colours[16];
    for (int i = 0; i < 16; ++i) {
        // Palette entries are stored as blue, green, red and a spare byte, the reverse of the
        // order RGB takes its arguments in.
        colours[i] = RGB(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
        EXPECT_EQ(colours[i], StandardPalette[i]) << "palette entry " << i;
    }
    // Rows are padded to whole groups of 32 bits. At size 32 a colour row takes 16 bytes and a
    // mask row 4; at size 16 they take 8 and 4. The whole image is thus 104 + 20 * 32 = 744 or 104
    // + 12 * 16 = 296 bytes.
    size_t colourRow = size_t(size * 4 + 31) / 32 * 4;
    size_t maskRow = size_t(size + 31) / 32 * 4;
    size_t bitsAt = 40 + 64;
    ASSERT_EQ(bytes.size(), bitsAt + (colourRow + maskRow) * size);
    image->size = size;
    image->pixels.assign(size_t(size) * size, 0);
    for (int y = 0; y < size; ++y) {
        // The rows are stored bottom-up, so the top row of the picture is the last one of the
        // colour bits. Two pixels share a byte, the left one in the upper four bits.
        const BYTE* row = bytes.data() + bitsAt + colourRow * (size - 1 - y);
        for (int x = 0; x < size; ++x)
            image->pixels[size_t(y) * size + x] = colours[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    }
    // The mask begins right after the colour rows. A zero bit lets the picture's pixel through, so
    // all bytes, padding included, must be zero for the image to count as opaque.
    image->opaque = true;
    for (size_t i = bitsAt + colourRow * size; i < bytes.size(); ++i)
        image->opaque = image->opaque && bytes[i] == 0;
}

TEST_F(Resources, EveryIconGroupHoldsA32And16Pixel4BitOpaqueImage) {
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    std::vector<std::vector<COLORREF>> seen;
    for (const IconRow& row : IconRows) {
        SCOPED_TRACE(testing::Message() << "icon " << row.id);
        std::vector<BYTE> group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(row.id));
        // Exactly two entries: 6 + 2 * 14 = 34 bytes. The size is checked first because the
        // entries below are copied from fixed offsets.
        ASSERT_EQ(group.size(), sizeof(GroupIconDir) + 2 * sizeof(GroupIconEntry));
        GroupIconDir dir;
        std::memcpy(&dir, group.data(), sizeof dir);
        EXPECT_EQ(dir.reserved, 0);
        EXPECT_EQ(dir.type, 1);
        ASSERT_EQ(dir.count, 2);

        // The shell asks for the image that suits the size it draws.
        for (int want : {32, 16}) {
            // Returns the image id the system would choose for that size. If it finds none, the
            // lookup below comes back empty and the assertion reports the wanted size.
            int id = LookupIconIdFromDirectoryEx(group.data(), TRUE, want, want, LR_DEFAULTCOLOR);
            std::vector<BYTE> image = Resource(RT_ICON, MAKEINTRESOURCEA(id));
            ASSERT_FALSE(image.empty()) << want;
            BITMAPINFOHEADER header;
            std::memcpy(&header, image.data(), sizeof header);
            EXPECT_EQ(header.biWidth, want);
        }

        const int sizes[2] = {32, 16};
        for (int i = 0; i < 2; ++i) {
            const int size = sizes[i];
            SCOPED_TRACE(size);
            GroupIconEntry entry;
            std::memcpy(&entry, group.data() + sizeof dir + i * sizeof entry, sizeof entry);
            EXPECT_EQ(entry.width, size);
            EXPECT_EQ(entry.height, size);
            EXPECT_EQ(entry.colourCount, 16);
            EXPECT_EQ(entry.planes, 1);
            EXPECT_EQ(entry.bitCount, 4);
            std::vector<BYTE> bytes = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
            // The entry repeats the length of the image it points to, so a mismatch means that the
            // directory and the picture do not belong together.
            ASSERT_EQ(bytes.size(), entry.bytesInRes);
            IconImage image;
            ASSERT_NO_FATAL_FAILURE(DecodeIconImage(bytes, size, &image));
            EXPECT_TRUE(image.opaque);

            // White ground, black drawing, and the disc's colour at its centre: 10 across in
            // rows 16 to 25 and columns 20 to 29, or 5 across in rows 9 to 13 and columns 11
            // to 15, with a black rim.
            EXPECT_EQ(image.At(0, 0), white);
            EXPECT_EQ(image.At(size - 1, 0), white);
            COLORREF disc = row.on ? RGB(0, 255, 0) : RGB(255, 0, 0);
            // The integer division switches between the sizes: 32 / 32 * 5 + 5 is 10, and 16 / 32
            // * 5 + 5 is 5. The centre offsets are then 5 and 2, and the rim lies at offset 0 and
            // across - 1.
            int left = size == 32 ? 20 : 11, top = size == 32 ? 16 : 9, across = size / 32 * 5 + 5;
            int centre = across / 2;
            EXPECT_EQ(image.At(left + centre, top + centre), disc);
            EXPECT_EQ(image.At(left, top + centre), black);
            EXPECT_EQ(image.At(left + across - 1, top + centre), black);
            EXPECT_EQ(image.At(left + centre, top), black);
            EXPECT_EQ(image.At(left + centre, top + across - 1), black);
            for (COLORREF colour : image.pixels)
                EXPECT_TRUE(colour == white || colour == black || colour == disc) << colour;
            // Sizes alternate, so even positions hold the 32-pixel pictures and odd ones the
            // 16-pixel pictures. The comparison below starts at i + 2 and goes in steps of two to
            // stay within one size.
            seen.push_back(image.pixels);
        }
    }
    // Nine different pictures at each size.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 2; j < seen.size(); j += 2)
            EXPECT_NE(seen[i], seen[j]) << i << " " << j;
}

// Takes the off and on image of each pair at the same size, paints the red pixels of the first
// lime and expects the second exactly. A difference in the label or in the outline therefore fails
// too.
TEST_F(Resources, SwitchIconsOfOnePairDifferOnlyInTheDisc) {
    struct Pair {
        int off, on;
    };
    for (Pair pair : {Pair{IDI_D3D_OFF, IDI_D3D_ON}, Pair{IDI_OGL_OFF, IDI_OGL_ON}}) {
        SCOPED_TRACE(pair.off);
        std::vector<BYTE> off = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(pair.off));
        std::vector<BYTE> on = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(pair.on));
        ASSERT_EQ(off.size(), on.size());
        for (int i = 0; i < 2; ++i) {
            GroupIconEntry offEntry, onEntry;
            // The entries follow the directory directly, so the first is at offset 6 and the
            // second at 20.
            size_t at = sizeof(GroupIconDir) + i * sizeof(GroupIconEntry);
            std::memcpy(&offEntry, off.data() + at, sizeof offEntry);
            std::memcpy(&onEntry, on.data() + at, sizeof onEntry);
            IconImage offImage, onImage;
            ASSERT_NO_FATAL_FAILURE(DecodeIconImage(
                Resource(RT_ICON, MAKEINTRESOURCEA(offEntry.id)), offEntry.width, &offImage));
            ASSERT_NO_FATAL_FAILURE(DecodeIconImage(Resource(RT_ICON, MAKEINTRESOURCEA(onEntry.id)),
                                                    onEntry.width, &onImage));
            for (COLORREF& colour : offImage.pixels)
                if (colour == RGB(255, 0, 0))
                    colour = RGB(0, 255, 0);
            EXPECT_EQ(offImage.pixels, onImage.pixels) << offEntry.width;
        }
    }
}

TEST_F(Resources, BannerBitmapIs28By186With256GreysAndTheNameInItsBox) {
    std::vector<BYTE> bytes = Resource(RT_BITMAP, MAKEINTRESOURCEA(IDB_BANNER));
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // A bitmap resource begins with the info header; the file header of a .bmp file is not part of
    // it. All offsets below therefore count from the info header.
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 28);
    EXPECT_EQ(header.biHeight, 186); // bottom-up
    EXPECT_EQ(header.biPlanes, 1);
    ASSERT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(header.biXPelsPerMeter, 2835);
    EXPECT_EQ(header.biYPelsPerMeter, 2835);
    EXPECT_EQ(header.biClrUsed, 256u);
    const int width = 28, height = 186, rowBytes = 28;
    // A width of 28 is already a multiple of four, so rows have no padding. The total is 40 + 1024
    // + 28 * 186 = 6272 bytes, and the pixel lookups below depend on it.
    ASSERT_EQ(bytes.size(), 40u + 256 * 4 + rowBytes * height);

    // Greys only; read each pixel's brightness top-down.
    const BYTE* palette = bytes.data() + 40;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette[4 * i], palette[4 * i + 1]) << i;
        EXPECT_EQ(palette[4 * i], palette[4 * i + 2]) << i;
    }
    // Goes through the palette, so the test does not assume that a pixel's index equals its
    // brightness. One channel is enough because the loop above compares all three. The row is
    // flipped, since row 0 of the picture is the last one stored.
    auto grey = [&](int x, int y) {
        return int(palette[4 * bytes[40 + 1024 + size_t(height - 1 - y) * rowBytes + x]]);
    };

    // The gradient, outside the text box: even across each row, mid grey at the top, falling
    // to near-black by row 176, a dark grey last row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < 8 || y > 175 || x < 8 || x > 21) {
                // Column 0 lies outside the text box on every row, so it serves as the background
                // value for its whole row, here and in the search for letters further down.
                ASSERT_EQ(grey(x, y), grey(0, y)) << x << "," << y;
            }
    EXPECT_GT(grey(0, 0), 128);
    EXPECT_LT(grey(0, 0), 160);
    // Equal neighbours are allowed, because a gradient over this many rows may repeat a grey; only
    // a row brighter than the one above it fails.
    for (int y = 1; y <= 176; ++y)
        EXPECT_LE(grey(0, y), grey(0, y - 1)) << y;
    for (int y = 176; y < height - 1; ++y)
        EXPECT_LT(grey(0, y), 32) << y;
    EXPECT_GT(grey(0, height - 1), grey(0, height - 2));
    EXPECT_LT(grey(0, height - 1), 128);

    // White letters reach every edge of the box, rows 8 to 175 and columns 8 to 21.
    int firstRow = height, lastRow = -1, firstColumn = width, lastColumn = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey(x, y) > grey(0, y) + 32) {
                firstRow = std::min(firstRow, y);
                lastRow = std::max(lastRow, y);
                firstColumn = std::min(firstColumn, x);
                lastColumn = std::max(lastColumn, x);
            }
    EXPECT_EQ(firstRow, 8);
    EXPECT_EQ(lastRow, 175);
    EXPECT_EQ(firstColumn, 8);
    EXPECT_EQ(lastColumn, 21);
    // The box has 168 * 14 = 2352 pixels. Requiring more than 200 in full white rules out a
    // picture whose letters reach the edges but are only light grey.
    int white = 0;
    for (int y = 8; y <= 175; ++y)
        for (int x = 8; x <= 21; ++x)
            white += grey(x, y) == 255;
    EXPECT_GT(white, 200);
}

// ---------------------------------------------------------------------------------------------
// What the pictures show, as the system draws them, against what the generator draws for each
// state: a picture bound to another id in the resource script shows the wrong state.

// One picture as colours, top-down.
struct Pixels {
    // The colour list holds width * height entries, row after row. Sizes are compared as well as
    // colours, since two pictures of different shape can have equally long lists.
    int width = 0, height = 0;
    std::vector<COLORREF> colours;
    bool operator==(const Pixels& other) const {
        return width == other.width && height == other.height && colours == other.colours;
    }
};

// One row of a picture in letters, for the failure message: '.' white, '#' black, 'G' lime,
// 'R' red, '?' anything else; blank below the picture.
std::string SketchRow(const Pixels& picture, int y) {
    // A picture with fewer rows still yields a line of its own width, so the two columns of the
    // side-by-side message stay aligned to the end.
    if (y >= picture.height)
        return std::string(size_t(picture.width), ' ');
    std::string text;
    for (int x = 0; x < picture.width; ++x) {
        COLORREF c = picture.colours[size_t(y) * picture.width + x];
        text += c == RGB(255, 255, 255) ? '.'
                : c == RGB(0, 0, 0)     ? '#'
                : c == RGB(0, 255, 0)   ? 'G'
                : c == RGB(255, 0, 0)   ? 'R'
                                        : '?';
    }
    return text;
}

// The icon shown and the generator's drawing side by side.
std::string ShowsInsteadOf(const Pixels& shown, const Pixels& drawn) {
    std::string text = "shown " + std::to_string(shown.width) + " by " +
                       std::to_string(shown.height) + " | drawn by the generator\n";
    for (int y = 0; y < std::max(shown.height, drawn.height); ++y)
        text += SketchRow(shown, y) + " | " + SketchRow(drawn, y) + "\n";
    return text;
}

// How far a banner is from the generator's: its size, or its differing pixels and the first.
std::string Differences(const Pixels& shown, const Pixels& drawn) {
    // With different sizes a pixel comparison would have no meaning and could index past the
    // shorter list, so only the size is reported.
    if (shown.width != drawn.width || shown.height != drawn.height)
        return "shown " + std::to_string(shown.width) + " by " + std::to_string(shown.height);
    size_t count = 0, first = 0;
    // Runs from the last pixel to the first, so the value left in first is the lowest differing
    // index. In a picture 28 wide, index 57 is reported as 1,2: remainder 1, quotient 2.
    for (size_t i = shown.colours.size(); i-- > 0;)
        if (shown.colours[i] != drawn.colours[i]) {
            ++count;
            first = i;
        }
    return std::to_string(count) + " pixels differ, the first at " +
           std::to_string(first % size_t(shown.width)) + "," +
           std::to_string(first / size_t(shown.width));
}

Pixels GeneratorsIcon(const IconRow& row, int size) {
    const resgen::IconSpec state = {"", row.label, row.on ? resgen::DiscOn : resgen::DiscOff};
    // Draws the row's label and disc afresh at the requested size. The result holds palette
    // indices, which have to be below 16 to be looked up in StandardPalette.
    resgen::Picture picture = resgen::DrawIcon(state, size);
    Pixels drawn{picture.width, picture.height, {}};
    for (uint8_t index : picture.pixels)
        drawn.colours.push_back(StandardPalette[index]);
    return drawn;
}

Pixels GeneratorsBanner() {
    resgen::Picture picture = resgen::DrawBanner();
    Pixels drawn{picture.width, picture.height, {}};
    // Here a pixel of the generator is the brightness itself, unlike in the icons, where it is a
    // palette index.
    for (uint8_t grey : picture.pixels)
        drawn.colours.push_back(RGB(grey, grey, grey));
    return drawn;
}

// A bitmap read back through GetDIBits at 32 bits per pixel, top-down.
void ReadBitmap(HBITMAP bitmap, Pixels* out) {
    BITMAP shape = {};
    ASSERT_NE(GetObjectA(bitmap, sizeof shape, &shape), 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    // A negative height asks for the rows top-down, which matches the order used in Pixels. At 32
    // bits per pixel there is no row padding, so width * height values are enough room.
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits(size_t(shape.bmWidth) * shape.bmHeight);
    HDC screen = GetDC(nullptr);
    int rows =
        GetDIBits(screen, bitmap, 0, UINT(shape.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Checked only after the screen's device context has been released, because a failing
    // assertion returns at once and would otherwise leave it held.
    ASSERT_EQ(rows, shape.bmHeight);
    out->width = shape.bmWidth;
    out->height = shape.bmHeight;
    // The pixels arrive with red in the high byte, while COLORREF keeps red in the low one. The
    // bytes are taken apart and put together again: 0x00FF0000 becomes RGB(255, 0, 0), which is
    // 0x000000FF.
    out->colours.clear();
    for (DWORD rgb : bits) // 0x00RRGGBB
        out->colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// An icon's colour image, and whether its mask lets every pixel through.
void ReadIcon(HICON icon, Pixels* colour, bool* opaque) {
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    // Creates new copies of both bitmaps, which the caller has to delete; the icon itself still
    // belongs to whoever passed it in.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    Pixels mask;
    ReadBitmap(info.hbmColor, colour);
    ReadBitmap(info.hbmMask, &mask);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A fatal failure inside ReadBitmap returns only from there. It is looked at after both
    // bitmaps are deleted, so that they are freed in either case and the mask is not judged when
    // reading went wrong.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    *opaque = !mask.colours.empty() && std::all_of(mask.colours.begin(), mask.colours.end(),
                                                   [](COLORREF c) { return c == RGB(0, 0, 0); });
}

// The glyphs of the labels as the icons show them, drawn here apart from the generator's font,
// so that a label is checked against what it should read and not only against what the
// generator draws: '#' ink, '.' paper, a blank column between two glyphs. The 16 by 16 images
// have no room for a lower-case x and show it as a capital.
struct GlyphSheet {
    // Sheets apply only to icons of this size, and a size may have several. The first row's blanks
    // mark where each glyph begins and ends, so the other rows must have theirs in the same
    // columns and the letters in glyphs must follow the same order.
    int iconSize;
    const char* glyphs; // left to right
    std::vector<std::string> rows;
};
// Each glyph is drawn at the full height of the label, 10 rows or 6, because LabelOf cuts all
// glyphs between the same top and bottom row. That is why the x in the larger size has four empty
// rows above it.
const GlyphSheet kGlyphSheets[] = {
    {32,
     "FSDGLN",
     {
         "######## .######. ######.. ..#####. ##...... ##....##",
         "######## ######## #######. .####### ##...... ###...##",
         "##...... ##....## ##...### ###....# ##...... ####..##",
         "##...... ##...... ##....## ##...... ##...... ####..##",
         "######.. .######. ##....## ##...... ##...... ##.##.##",
         "######.. ..###### ##....## ##..#### ##...... ##.##.##",
         "##...... ......## ##....## ##..#### ##...... ##..####",
         "##...... ##....## ##...### ###...## ##...... ##..####",
         "##...... ######## #######. .####### ######## ##...###",
         "##...... .######. ######.. ..#####. ######## ##....##",
     }},
    {32,
     "O3Q24x",
     {
         "..####.. .######. ..####... .######. ....##.. ........",
         ".######. ######## .######.. ######## ...###.. ........",
         "###..### ##....## ###..###. ##....## ..####.. ........",
         "##....## ......## ##....##. ......## .##.##.. ........",
         "##....## ...####. ##....##. ....###. ##..##.. ##....##",
         "##....## ...####. ##....##. ..####.. ######## .##..##.",
         "##....## ......## ##.##.##. .###.... ######## ..####..",
         "###..### ##....## ###.####. ###..... ....##.. ..####..",
         ".######. ######## .#######. ######## ....##.. .##..##.",
         "..####.. .######. ..####.## ######## ....##.. ##....##",
     }},
    {16,
     "FSDGLNO3Q24x",
     {
         "#### .### ###. .### #... #..# .##. ###. .###. .##. ..#. #..#",
         "#... #... #..# #... #... ##.# #..# ...# #...# #..# .##. #..#",
         "###. .##. #..# #... #... ##.# #..# .##. #...# ...# #.#. .##.",
         "#... ...# #..# #.## #... #.## #..# ...# #.#.# ..#. #### .##.",
         "#... ...# #..# #..# #... #.## #..# ...# #..#. .#.. ..#. #..#",
         "#... ###. ###. .### #### #..# .##. ###. .##.# #### ..#. #..#",
     }},
};

// The glyph whose picture is CUT (rows of '#' and '.') among the sheets for that icon size,
// '?' for none.
char GlyphOf(int iconSize, const std::vector<std::string>& cut) {
    // Walks the glyphs of each suitable sheet from left to right and compares every row of the
    // cut. Width needs no test of its own: a slice of another width is an unequal string.
    for (const GlyphSheet& sheet : kGlyphSheets) {
        if (sheet.iconSize != iconSize || sheet.rows.size() != cut.size())
            continue;
        size_t left = 0;
        for (const char* glyph = sheet.glyphs; *glyph; ++glyph) {
            // On the first 32-pixel sheet the F spans columns 0 to 7 and the blank is at 8, so the
            // next glyph starts at 9. The last glyph has no blank behind it and ends with the row.
            size_t right = sheet.rows[0].find(' ', left);
            if (right == std::string::npos)
                right = sheet.rows[0].size();
            bool same = true;
            for (size_t y = 0; y < cut.size() && same; ++y)
                same = sheet.rows[y].substr(left, right - left) == cut[y];
            if (same)
                return *glyph;
            left = right + 1;
        }
    }
    return '?';
}

// What the label across an icon's upper half reads: each run of columns with ink there, over
// the rows with ink, is one glyph. Anything but black and white there reads as "(colour)".
std::string LabelOf(const Pixels& icon) {
    // The upper half holds the label alone, since the disc starts at row 16 of 32 or row 9 of 16.
    // In the half searched, a colour therefore means that something is out of place.
    const int half = icon.height / 2;
    std::vector<bool> inkColumn(size_t(icon.width), false);
    // Starts as an empty range. An icon without ink in its upper half has no inked column either,
    // so nothing is cut and the label comes back empty.
    int top = half, bottom = -1;
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < icon.width; ++x) {
            COLORREF c = icon.colours[size_t(y) * icon.width + x];
            if (c != RGB(0, 0, 0) && c != RGB(255, 255, 255))
                return "(colour)";
            if (c == RGB(0, 0, 0)) {
                inkColumn[size_t(x)] = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    std::string label;
    for (int x = 0; x < icon.width;) {
        if (!inkColumn[size_t(x)]) {
            ++x;
            continue;
        }
        int left = x;
        // Goes on to the first column without ink, which ends the glyph. Two letters touching each
        // other would be cut as one piece and read as '?'.
        while (x < icon.width && inkColumn[size_t(x)])
            ++x;
        std::vector<std::string> cut;
        for (int y = top; y <= bottom; ++y) {
            std::string row;
            for (int column = left; column < x; ++column)
                row += icon.colours[size_t(y) * icon.width + column] == RGB(0, 0, 0) ? '#' : '.';
            cut.push_back(row);
        }
        label += GlyphOf(icon.width, cut);
    }
    return label;
}

// The icon shows the generator's drawing, and its label reads LABEL by the glyphs above.
void ExpectIconShows(HICON icon, const Pixels& drawn, const std::string& label) {
    // Makes two separate checks: the pixels against the generator, and the label against this
    // test's own glyphs. If the generator itself drew a wrong letter, the first would pass and the
    // second would fail. The icon is not destroyed here.
    Pixels shown;
    bool opaque = false;
    ASSERT_NO_FATAL_FAILURE(ReadIcon(icon, &shown, &opaque));
    EXPECT_TRUE(shown == drawn) << ShowsInsteadOf(shown, drawn);
    EXPECT_TRUE(opaque);
    EXPECT_EQ(LabelOf(shown), label) << ShowsInsteadOf(shown, drawn);
}

TEST_F(Resources, EveryIconImageShowsWhatTheGeneratorDrawsForItsIdsState) {
    for (const IconRow& row : IconRows) {
        SCOPED_TRACE(testing::Message() << "icon " << row.id << " (" << row.label << ", "
                                        << (row.on ? "green" : "red") << ")");
        std::vector<BYTE> group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(row.id));
        ASSERT_GE(group.size(), sizeof(GroupIconDir));
        GroupIconDir dir;
        std::memcpy(&dir, group.data(), sizeof dir);
        ASSERT_GT(dir.count, 0);
        // The size must agree with the stated count before the loop copies entries from computed
        // offsets.
        ASSERT_EQ(group.size(), sizeof dir + dir.count * sizeof(GroupIconEntry));
        for (int i = 0; i < dir.count; ++i) {
            GroupIconEntry entry;
            std::memcpy(&entry, group.data() + sizeof dir + i * sizeof entry, sizeof entry);
            SCOPED_TRACE(testing::Message() << int(entry.width) << " by " << int(entry.height)
                                            << ", " << entry.bitCount << " bits");
            const Pixels drawn = GeneratorsIcon(row, entry.width);

            // The image itself, as the system makes an icon of it.
            std::vector<BYTE> image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
            ASSERT_FALSE(image.empty());
            // Builds the icon from the image bytes alone, without the group choosing among sizes.
            // The number 0x00030000 is the format version this function expects for icon data.
            HICON made = CreateIconFromResourceEx(image.data(), DWORD(image.size()), TRUE,
                                                  0x00030000, entry.width, entry.height, 0);
            ExpectIconShows(made, drawn, row.label);
            // Reached even after a failed check, since the fatal assertions in ExpectIconShows
            // leave only that function. A null handle has already been reported there.
            if (made)
                DestroyIcon(made);

            // The group asked for that size, as the shell and the tray ask it.
            HICON loaded = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(row.id),
                                                         IMAGE_ICON, entry.width, entry.height, 0));
            ExpectIconShows(loaded, drawn, row.label);
            if (loaded)
                DestroyIcon(loaded);
        }

        // What the program's LoadIconA gets: the system's icon size.
        SCOPED_TRACE("LoadIconA");
        // An icon from LoadIconA is shared and managed by the system, so unlike the two above it
        // must not be destroyed. The generator is asked for the size the system metrics give,
        // because LoadIconA offers no choice.
        ExpectIconShows(LoadIconA(module, MAKEINTRESOURCEA(row.id)),
                        GeneratorsIcon(row, GetSystemMetrics(SM_CXICON)), row.label);
    }
}

TEST_F(Resources, BannerShowsWhatTheGeneratorDraws) {
    const Pixels drawn = GeneratorsBanner();
    HBITMAP banner = static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(IDB_BANNER), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(banner, nullptr);
    Pixels shown;
    // If reading fails, control still comes back here, so the bitmap is deleted and the comparison
    // then reports the difference.
    ReadBitmap(banner, &shown);
    DeleteObject(banner);
    EXPECT_TRUE(shown == drawn) << Differences(shown, drawn);
}

TEST_F(Resources, EveryDialogShowsTheGeneratorsBannerAtItsOwnSize) {
    const Pixels drawn = GeneratorsBanner();
    for (const DialogRows& expected : Dialogs) {
        SCOPED_TRACE(expected.id);
        Dialog dialog(module, expected.id);
        ASSERT_NE(dialog.window, nullptr);
        // Finds the first static control. The banner is the only one of that class in each table;
        // the group boxes are buttons.
        HWND banner = FindWindowExA(dialog.window, nullptr, "Static", nullptr);
        ASSERT_NE(banner, nullptr);
        // The control hands out the bitmap it is showing and does not give it away, so it is read
        // but not deleted here.
        HBITMAP shownBitmap =
            reinterpret_cast<HBITMAP>(SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(shownBitmap, nullptr);
        Pixels shown;
        ReadBitmap(shownBitmap, &shown);
        EXPECT_TRUE(shown == drawn) << Differences(shown, drawn);
        RECT rect;
        GetWindowRect(banner, &rect);
        // In pixels, and the bitmap's own size: a static control with SS_BITMAP adjusts itself to
        // its picture. The sizes in the template, such as 18 by 88 dialog units, do not decide it.
        EXPECT_EQ(rect.right - rect.left, 28);
        EXPECT_EQ(rect.bottom - rect.top, 186);
        POINT corner = {rect.left, rect.top};
        ScreenToClient(dialog.window, &corner);
        EXPECT_EQ(corner.x, 0);
        EXPECT_EQ(corner.y, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The version block.

struct VersionString {
    const char* key;
    // An empty string is a demand of its own and differs from null: the value must then exist and
    // be empty.
    const char* value; // null where any non-empty text will do
};

// The order counts, because the last test compares the keys stored in the block with this table
// from first to last. A new entry has to be placed where the block has it.
const VersionString VersionStrings[] = {
    {"Comments", nullptr},
    {"CompanyName", nullptr},
    {"FileDescription", "Velkari"},
    {"FileVersion", "1, 6, 0, 0"},
    {"InternalName", "Velkari"},
    {"LegalCopyright", nullptr},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Velkari.exe"},
    {"PrivateBuild", ""},
    {"ProductName", "Velkari"},
    {"ProductVersion", "1, 6, 0, 0"},
    {"SpecialBuild", ""},
};

TEST_F(Resources, VersionBlockFixedFieldsStringsAndTranslation) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query returns pointers into block and copies nothing, so the buffer must stay alive and
    // unchanged as long as the results are used.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The upper word is the major and the lower the minor number, so 0x00010006 is 1.6. The second
    // half supplies the two zeros of "1, 6, 0, 0".
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010006u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010006u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x00040004u);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    for (const VersionString& expected : VersionStrings) {
        SCOPED_TRACE(expected.key);
        // The table's name is the language followed by the code page in hexadecimal: 0c0a for the
        // Spanish used throughout and 04b0, which is 1200, for Unicode. The same pair must appear
        // in the translation entry below.
        std::string query = std::string("\\StringFileInfo\\0c0a04b0\\") + expected.key;
        char* value = nullptr;
        length = 0;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        ASSERT_NE(value, nullptr);
        if (expected.value) {
            EXPECT_STREQ(value, expected.value);
        } else {
            EXPECT_GT(std::strlen(value), 0u);
        }
    }

    WORD* translation = nullptr;
    length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page, so the block declares a single
    // translation.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0C0A);
    EXPECT_EQ(translation[1], 0x04B0);
}

// The query API cannot tell the order of the keys, so walk the block's own tree for it.
struct VersionNode {
    std::string key;
    // Both are offsets from the start of the whole block, not of this node. The end leaves out the
    // padding before the next sibling.
    size_t childrenAt, end;
};

bool ReadVersionNode(const std::vector<BYTE>& block, size_t at, VersionNode* node) {
    // The reader gets the whole block and a starting position, not a slice, because padding is
    // counted from the start of the block.
    Reader r{block.data(), block.size(), at};
    WORD length = r.Get<WORD>();
    WORD valueLength = r.Get<WORD>();
    WORD type = r.Get<WORD>();
    node->key = r.String();
    r.AlignTo(4);
    // The value length is counted in words for text and in bytes for binary data. A text value
    // with length 8 therefore takes 16 bytes, while the fixed information in the root is counted
    // byte by byte.
    r.at += type == 1 ? valueLength * 2 : valueLength;
    r.AlignTo(4);
    node->childrenAt = r.at;
    node->end = at + length;
    // The three header words alone take 6 bytes, so a smaller length cannot be right. Refusing it
    // also guarantees that Children moves forward; a node of length zero would otherwise be read
    // again and again.
    return !r.failed && length >= 6 && node->end <= block.size();
}

std::vector<VersionNode> Children(const std::vector<BYTE>& block, const VersionNode& parent) {
    std::vector<VersionNode> children;
    // A further child is tried only where its 6-byte header still fits into the parent. A leaf,
    // whose value fills it up, therefore has no children.
    for (size_t at = parent.childrenAt; at + 6 <= parent.end;) {
        VersionNode child;
        // A damaged child ends the walk but keeps those found before it. The caller sees a shorter
        // list, which the comparison of the keys then reports.
        if (!ReadVersionNode(block, at, &child) || child.end > parent.end)
            break;
        children.push_back(child);
        // The next sibling begins at the next multiple of four: an end of 93 leads to 96, and 96
        // stays as it is.
        at = (child.end + 3) & ~size_t(3);
    }
    return children;
}

TEST_F(Resources, VersionStringTableHoldsItsKeysInOrder) {
    std::vector<BYTE> block = Resource(RT_VERSION, MAKEINTRESOURCEA(1));
    ASSERT_FALSE(block.empty());
    VersionNode root;
    ASSERT_TRUE(ReadVersionNode(block, 0, &root));
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    std::vector<std::string> tables, keys;
    for (const VersionNode& info : Children(block, root)) {
        // The root also holds the translation branch, which has no string table and is passed
        // over.
        if (info.key != "StringFileInfo")
            continue;
        for (const VersionNode& table : Children(block, info)) {
            tables.push_back(table.key);
            for (const VersionNode& entry : Children(block, table))
                keys.push_back(entry.key);
        }
    }
    // Exactly one table may exist. A second language would add its name here and its keys to the
    // list compared below.
    EXPECT_EQ(tables, std::vector<std::string>{"0c0a04b0"});
    std::vector<std::string> expectedKeys;
    for (const VersionString& expected : VersionStrings)
        expectedKeys.push_back(expected.key);
    EXPECT_EQ(keys, expectedKeys);
}

} // namespace
