// The resources of the built Velkari.exe, read back through the real resource API: which
// resources exist and in which language, the dialog templates byte by byte against their
// tables, the radio groups of real dialogs made from them, the icons, the banner and the
// version block.
#include "resources/resource_ids.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const WORD kSpanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);

std::string ExePath(const char* name) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    std::string dir(path, length);
    return dir.substr(0, dir.find_last_of("\\/") + 1) + name;
}

// ---------------------------------------------------------------------------------------------
// Reading a dialog template (the extended layout) into plain values.

struct NameOrId {
    bool isId = false;
    WORD id = 0;
    std::string name;
};

struct ItemTemplate {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    NameOrId windowClass, title;
    WORD extraCount;
};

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
    const BYTE* data;
    size_t size;
    size_t at = 0;
    bool failed = false;

    template <typename T> T Get() {
        T value{};
        if (at + sizeof(T) > size) {
            failed = true;
            return value;
        }
        std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    // A zero-terminated UTF-16 string; every text here is plain ASCII.
    std::string String() {
        std::string text;
        for (WORD c = Get<WORD>(); c != 0 && !failed; c = Get<WORD>())
            text += c < 0x80 ? char(c) : '?';
        return text;
    }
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
    void AlignTo(size_t boundary) { at = (at + boundary - 1) / boundary * boundary; }
};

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
    if (d.style & DS_SETFONT) {
        d.pointSize = r.Get<WORD>();
        d.weight = r.Get<WORD>();
        d.italic = r.Get<BYTE>();
        d.charset = r.Get<BYTE>();
        d.face = r.String();
    }
    for (int i = 0; i < d.count && !r.failed; ++i) {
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
        r.at += item.extraCount;
        d.items.push_back(item);
    }
    return !r.failed && r.at <= size;
}

// ---------------------------------------------------------------------------------------------
// What the templates must hold.

enum Kind { Radio, GroupBox, CheckBox, PushButton, Banner };

struct KindTraits {
    WORD classAtom;
    DWORD style; // besides WS_CHILD | WS_VISIBLE and the row's further bits
    DWORD exStyle;
};

const KindTraits kKinds[] = {
    {0x0080, BS_AUTORADIOBUTTON, 0}, {0x0080, BS_GROUPBOX, 0},
    {0x0080, BS_AUTOCHECKBOX, 0},    {0x0080, BS_PUSHBUTTON, WS_EX_STATICEDGE},
    {0x0082, SS_BITMAP, 0},
};

struct ControlRow {
    Kind kind;
    int id;
    const char* text; // null for the banner, whose text is the bitmap's id
    DWORD further;
    short x, y, cx, cy;
};

struct DialogRows {
    int id;
    short cx, cy;
    std::vector<ControlRow> controls;
};

const DialogRows kDialogs[] = {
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

const DWORD kDialogStyle =
    WS_POPUP | DS_SETFOREGROUND | DS_NOIDLEMSG | DS_MODALFRAME | DS_SETFONT | DS_NOFAILCREATE;

// ---------------------------------------------------------------------------------------------

class Resources : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        path = ExePath("Velkari.exe");
        module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        if (module)
            FreeLibrary(module);
        module = NULL;
    }
    void SetUp() override { ASSERT_NE(module, nullptr) << "cannot load " << path; }

    // The bytes of one resource in the program's language; empty when it is missing.
    static std::vector<BYTE> Resource(LPCSTR type, LPCSTR name) {
        HRSRC found = FindResourceExA(module, type, name, kSpanish);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module, found);
        const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
        DWORD size = SizeofResource(module, found);
        return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
    }

    static std::string path;
    static HMODULE module;
};

std::string Resources::path;
HMODULE Resources::module = NULL;

BOOL CALLBACK CollectType(HMODULE, LPSTR type, LONG_PTR param) {
    auto* types = reinterpret_cast<std::set<ULONG_PTR>*>(param);
    // Every type here is predefined, so named by an integer.
    types->insert(IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : ~ULONG_PTR(0));
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto* names = reinterpret_cast<std::set<ULONG_PTR>*>(param);
    names->insert(IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR(0));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<std::set<WORD>*>(param)->insert(language);
    return TRUE;
}

struct TypeNames {
    LPCSTR type;
    std::set<ULONG_PTR> names;
};

const TypeNames kExpectedNames[] = {
    {RT_DIALOG, {104, 105, 106}},
    {RT_VERSION, {1}},
};

TEST_F(Resources, CarriesExactlyTheListedResourcesAllInSpanish) {
    // No menu, string table, accelerators or manifest: only these types.
    std::set<ULONG_PTR> types;
    EnumResourceTypesA(module, CollectType, reinterpret_cast<LONG_PTR>(&types));
    std::set<ULONG_PTR> expectedTypes;
    for (const TypeNames& expected : kExpectedNames)
        expectedTypes.insert(reinterpret_cast<ULONG_PTR>(expected.type));
    EXPECT_EQ(types, expectedTypes);

    for (const TypeNames& expected : kExpectedNames) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(expected.type));
        std::set<ULONG_PTR> names;
        EnumResourceNamesA(module, expected.type, CollectName, reinterpret_cast<LONG_PTR>(&names));
        EXPECT_EQ(names, expected.names);
        for (ULONG_PTR name : expected.names) {
            SCOPED_TRACE(name);
            EXPECT_NE(FindResourceExA(module, expected.type, MAKEINTRESOURCEA(name), kSpanish),
                      nullptr);
            std::set<WORD> languages;
            EnumResourceLanguagesA(module, expected.type, MAKEINTRESOURCEA(name), CollectLanguage,
                                   reinterpret_cast<LONG_PTR>(&languages));
            EXPECT_EQ(languages, std::set<WORD>{kSpanish});
        }
    }
}

TEST_F(Resources, DialogTemplatesMatchTheirTables) {
    for (const DialogRows& expected : kDialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << expected.id);
        std::vector<BYTE> bytes = Resource(RT_DIALOG, MAKEINTRESOURCEA(expected.id));
        ASSERT_FALSE(bytes.empty());
        DialogTemplate d;
        ASSERT_TRUE(ParseDialog(bytes.data(), bytes.size(), &d));

        EXPECT_EQ(d.version, 1);
        EXPECT_EQ(d.signature, 0xFFFF);
        EXPECT_EQ(d.helpId, 0u);
        EXPECT_EQ(d.exStyle, DWORD(WS_EX_TOOLWINDOW));
        EXPECT_EQ(d.style, kDialogStyle);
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

        ASSERT_EQ(d.count, expected.controls.size());
        ASSERT_EQ(d.items.size(), expected.controls.size());
        for (size_t i = 0; i < d.items.size(); ++i) {
            const ItemTemplate& item = d.items[i];
            const ControlRow& row = expected.controls[i];
            const KindTraits& kind = kKinds[row.kind];
            SCOPED_TRACE(testing::Message() << "control #" << i + 1);
            EXPECT_EQ(item.helpId, 0u);
            EXPECT_EQ(item.exStyle, kind.exStyle);
            EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | kind.style | row.further);
            EXPECT_EQ(item.x, row.x);
            EXPECT_EQ(item.y, row.y);
            EXPECT_EQ(item.cx, row.cx);
            EXPECT_EQ(item.cy, row.cy);
            EXPECT_EQ(item.id, DWORD(row.id));
            EXPECT_TRUE(item.windowClass.isId) << item.windowClass.name;
            EXPECT_EQ(item.windowClass.id, kind.classAtom);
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
    return message == WM_INITDIALOG;
}

class Dialog {
  public:
    Dialog(HMODULE module, int id) {
        window = CreateDialogParamA(module, MAKEINTRESOURCEA(id), NULL, QuietDialogProc, 0);
    }
    ~Dialog() {
        if (window)
            DestroyWindow(window);
    }
    void Click(int id) { SendDlgItemMessageA(window, id, BM_CLICK, 0, 0); }
    bool Checked(int id) {
        return SendDlgItemMessageA(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    HWND window = NULL;
};

TEST_F(Resources, OpenGlAndDirect3DRadiosAreSeparateGroupsInTheSwitchDialogs) {
    struct Case {
        int dialog;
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
        dialog.Click(c.lastD3d);
        EXPECT_TRUE(dialog.Checked(c.lastD3d));
        EXPECT_FALSE(dialog.Checked(1006));
        EXPECT_TRUE(dialog.Checked(1002));
        dialog.Click(1000);
        dialog.Click(1004);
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

TEST_F(Resources, ModeDialogRadiosAreOneGroup) {
    Dialog dialog(module, IDD_SETTINGS_MODES);
    ASSERT_NE(dialog.window, nullptr);
    for (int id = IDC_D3D_QUALITY_0; id <= IDC_D3D_QUALITY_7; ++id)
        EXPECT_EQ(GetDlgItem(dialog.window, id), nullptr) << id;
    for (int chosen : {1000, 1003, 1001, 1002, 1000, 1003}) {
        dialog.Click(chosen);
        for (int id = 1000; id <= 1003; ++id)
            EXPECT_EQ(dialog.Checked(id), id == chosen) << "chose " << chosen << ", " << id;
    }
}

// ---------------------------------------------------------------------------------------------
// The version block.

struct VersionString {
    const char* key;
    const char* value; // null where any non-empty text will do
};

const VersionString kVersionStrings[] = {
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
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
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

    for (const VersionString& expected : kVersionStrings) {
        SCOPED_TRACE(expected.key);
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
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0C0A);
    EXPECT_EQ(translation[1], 0x04B0);
}

// The query API cannot tell the order of the keys, so walk the block's own tree for it.
struct VersionNode {
    std::string key;
    size_t childrenAt, end;
};

bool ReadVersionNode(const std::vector<BYTE>& block, size_t at, VersionNode* node) {
    Reader r{block.data(), block.size(), at};
    WORD length = r.Get<WORD>();
    WORD valueLength = r.Get<WORD>();
    WORD type = r.Get<WORD>();
    node->key = r.String();
    r.AlignTo(4);
    r.at += type == 1 ? valueLength * 2 : valueLength;
    r.AlignTo(4);
    node->childrenAt = r.at;
    node->end = at + length;
    return !r.failed && length >= 6 && node->end <= block.size();
}

std::vector<VersionNode> Children(const std::vector<BYTE>& block, const VersionNode& parent) {
    std::vector<VersionNode> children;
    for (size_t at = parent.childrenAt; at + 6 <= parent.end;) {
        VersionNode child;
        if (!ReadVersionNode(block, at, &child) || child.end > parent.end)
            break;
        children.push_back(child);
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
        if (info.key != "StringFileInfo")
            continue;
        for (const VersionNode& table : Children(block, info)) {
            tables.push_back(table.key);
            for (const VersionNode& entry : Children(block, table))
                keys.push_back(entry.key);
        }
    }
    EXPECT_EQ(tables, std::vector<std::string>{"0c0a04b0"});
    std::vector<std::string> expectedKeys;
    for (const VersionString& expected : kVersionStrings)
        expectedKeys.push_back(expected.key);
    EXPECT_EQ(keys, expectedKeys);
}

} // namespace
