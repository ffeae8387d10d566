/*
 * Fills a configuration dialog with the plugins and BIOS images found on disk, and carries the
 * user's choices back into the shared config record. One table, lists, ties each combo box to its
 * config field and its plugin buttons, and the build, fill, OK and free steps all walk it. Filling
 * appends to the combos, so the lists must be freed before they are filled again. A press reaches
 * guiConfigCommand, which hands it to OK, Cancel, a directory change or a plugin button. Plugins
 * are loaded just long enough to be queried or to run one entry, then freed.
 */
#include "frontend/config_dialog.h"

#include <dirent.h>
#include <libintl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/plugins.h"
#include "frontend/run_control.h"
#include "platform/intl.h"
#include "platform/paths.h"
#include "platform/types.h"

// Looked up at each use, so tables hold the plain English text and pass it through here when a
// control is built.
#define _(text) dgettext("vorna", text)

// --- BIOS images --------------------------------------------------------

namespace {
// The name may fill all ten bytes with no terminator, so it is compared with memcmp over a fixed
// length, never as a string.
struct RomDirEntry {
    char name[10];
    u16 extraSize;
    u32 fileSize;
};
static_assert(sizeof(RomDirEntry) == 16, "ROM directory entries are 16 bytes");

// Next multiple of 16: 17 gives 32, while 16 stays 16.
u32 roundUp16(u32 size) { return (size + 15) & ~15u; }

// Reads the next 16 bytes and assembles the numbers low byte first, whatever the host's byte
// order. On a short read *e keeps the previous entry.
bool readEntry(FILE *f, RomDirEntry *e)
{
    u8 raw[16];
    if (fread(raw, 1, 16, f) != 16)
        return false;
    memcpy(e->name, raw, 10);
    e->extraSize = (u16)(raw[10] | raw[11] << 8);
    e->fileSize = (u32)raw[12] | (u32)raw[13] << 8 | (u32)raw[14] << 16 | (u32)raw[15] << 24;
    return true;
}

// The ROMVER text: "MMmmRKYYYYMMDD".
void describeRomver(const char *v, char *out)
{
    // For example "0160EC20010704" becomes "Europe v01.60(04/07/2001) Console": version digits
    // first, then region and kind letters, then the date turned round to day/month/year.
    const char *region;
    char other[7];
    switch (v[4]) {
    case 'A': region = "USA   "; break;
    case 'E': region = "Europe"; break;
    case 'J': region = "Japan "; break;
    case 'T': region = "T10K  "; break;
    default:
        // An unknown region shows its own letter, padded to the six columns of the named ones;
        // with the terminator that fills all seven bytes.
        snprintf(other, sizeof other, "%c     ", v[4]);
        region = other;
        break;
    }
    const char *kind = v[5] == 'C' ? "Console" : v[5] == 'D' ? "Devel" : "";
    snprintf(out, 256, "%s v%.2s.%.2s(%.2s/%.2s/%.4s) %s", region, v, v + 2, v + 12, v + 10, v + 6, kind);
}
} // namespace

int cfgIdentifyBios(const char *name, char *out)
{
    FILE *f = fopen(hostPathJoin(config.BiosDir, name).c_str(), "rb");
    if (!f)
        return 0;
    RomDirEntry e;
    bool found = false;
    // The directory is found by its first entry, RESET, looked for in 16-byte steps through the
    // first 512 KiB. Comparing six bytes includes the terminator, so a longer name beginning with
    // RESET does not match.
    while (ftell(f) < 0x80000 && readEntry(f, &e))
        if (!memcmp(e.name, "RESET", 6)) {
            found = true;
            break;
        }
    if (!found || e.fileSize == 0) {
        fclose(f);
        return 0;
    }
    // Member files follow each other from offset 0, each at a multiple of 16.
    u64 offset = 0;
    // closed tells a directory that ended with an empty name from one cut off by the end of the
    // file.
    bool haveRomver = false, closed = false;
    char romver[15] = {};
    for (;;) {
        if (e.name[0] == '\0') {
            closed = true;
            break;
        }
        if (!memcmp(e.name, "ROMVER", 7) && !haveRomver) {
            // The walk is in the middle of the directory, so its position is saved before jumping
            // to the member's data and restored afterwards; otherwise the next readEntry would
            // read from inside the member.
            long here = ftell(f);
            if (fseek(f, (long)offset, SEEK_SET) == 0 && fread(romver, 1, 14, f) == 14)
                haveRomver = true;
            fseek(f, here, SEEK_SET);
        }
        // Members without interest still count, since the sum of the sizes before it is what
        // locates ROMVER.
        offset += roundUp16(e.fileSize);
        if (!readEntry(f, &e))
            break;
    }
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    fclose(f);
    // out is written only from here on, so a caller must not use it after a 0 result.
    if (!haveRomver)
        return 0;
    describeRomver(romver, out);
    // The closing entry's own rounding is taken back off the length.
    u64 expected = closed ? offset - (roundUp16(e.fileSize + 16) - e.fileSize) : offset;
    // A file shorter than its directory promises is still accepted, with the part present added to
    // the text: 2 MiB of an expected 4 MiB appends " 50%".
    if (length >= 0 && expected > 0 && (u64)length < expected) {
        size_t used = strlen(out);
        snprintf(out + used, 256 - used, " %d%%", (int)((u64)length * 100 / expected));
    }
    return 1;
}

// --- the lists ----------------------------------------------------------

namespace {
// A button id of 0 means the list has no such button. The other ids must match the table in
// guiConfigCommand.
struct ListDef {
    int combo, label;
    const char *labelText;
    char *field;
    int buttons[3]; // Configure..., Test..., About...
};

// The order here is the order of the rows in the dialog. Each field points straight into config,
// so storing through it changes the live record.
ListDef lists[] = {
    {CfgIdGS, 1165, "Graphics", config.GS, {1056, 1057, 1058}},
    {CfgIdPAD1, 1167, "First Controller", config.PAD1, {1067, 1068, 1069}},
    {CfgIdPAD2, 1168, "Second Controller", config.PAD2, {1071, 1072, 1073}},
    {CfgIdSPU2, 1166, "Sound", config.SPU2, {1059, 1060, 1061}},
    {CfgIdCDVD, 1169, "Cdvdrom", config.CDVD, {1062, 1063, 1064}},
    {CfgIdBios, 1170, "Bios", config.Bios, {0, 0, 0}},
};

// Sorted names of the directory's entries, "." and ".." left out.
std::vector<std::string> listDirectory(const char *stored)
{
    // A directory that cannot be opened gives an empty list. Sorting is needed because readdir
    // promises no order.
    std::vector<std::string> names;
    DIR *dir = opendir(hostPath(stored).c_str());
    if (!dir)
        return names;
    while (dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void addItem(GuiForm *dialog, int combo, const std::string &text, const std::string &file)
{
    if (GuiControl *c = guiFormControl(dialog, combo))
        c->items.push_back({text, file});
}

bool endsWith(const std::string &s, const char *tail)
{
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Offers one library in every list it serves: its type is a set of bits, so a single file can
// appear under several kinds.
void scanPlugin(GuiForm *dialog, const std::string &file)
{
    std::string path = hostPathJoin(config.PluginsDir, file.c_str());
    void *lib = pluginLoadLibrary(path.c_str());
    if (!lib) {
        conPrintf("%s: %s\n", path.c_str(), pluginLibraryError());
        return;
    }
    auto getType = (u32(*)())pluginGetSymbol(lib, "KTRAgetLibType");
    auto getName = (const char *(*)())pluginGetSymbol(lib, "KTRAgetLibName");
    auto getVersion = (u32(*)(u32))pluginGetSymbol(lib, "KTRAgetLibVersion2");
    pluginSymbolError();
    if (!getType || !getName || !getVersion) {
        pluginFreeLibrary(lib);
        return;
    }
    u32 types = getType();
    const char *libName = getName();
    // Copied into a string of our own, with a null name shown as empty.
    std::string name = libName ? libName : "";
    static const struct {
        u32 type;
        int combo;
    } kinds[] = {{PLUGIN_TYPE_GS, CfgIdGS}, {PLUGIN_TYPE_PAD, 0}, {PLUGIN_TYPE_SPU2, CfgIdSPU2}, {PLUGIN_TYPE_CDVD, CfgIdCDVD}};
    // PAD has no combo of its own here; PADquery decides below which controller lists get it.
    for (const auto &k : kinds) {
        if (!(types & k.type))
            continue;
        // The top 16 bits are the interface version and must match ours; the next two bytes are
        // the plugin's own version. 0x00020103 is interface 2, shown as "1.3".
        u32 v = getVersion(k.type);
        char text[300];
        // The file beside the name: two plugins of one name stay apart.
        snprintf(text, sizeof text, "%s %d.%d (%s)", name.c_str(), (int)(v >> 8 & 0xFF), (int)(v & 0xFF),
                 file.c_str());
        auto query = k.type == PLUGIN_TYPE_PAD ? (u32(*)())pluginGetSymbol(lib, "PADquery") : nullptr;
        pluginSymbolError();
        if (v >> 16 != PLUGIN_INTERFACE_VERSION || (k.type == PLUGIN_TYPE_PAD && !query)) {
            conPrintf("Plugin %s: Version %x != %x\n", file.c_str(), v >> 16, PLUGIN_INTERFACE_VERSION);
            continue;
        }
        if (k.type != PLUGIN_TYPE_PAD) {
            addItem(dialog, k.combo, text, file);
            continue;
        }
        // Bit 0 offers the plugin for the first controller and bit 1 for the second, so 3 puts it
        // in both lists.
        u32 pads = query();
        if (pads & 1)
            addItem(dialog, CfgIdPAD1, text, file);
        if (pads & 2)
            addItem(dialog, CfgIdPAD2, text, file);
    }
    pluginFreeLibrary(lib);
}
} // namespace

void guiConfigBuild(GuiForm *dialog)
{
    static const char *const actions[3] = {N_("Configure..."), N_("Test..."), N_("About...")};
    dialog->title = _("Configuration");
    dialog->command = guiConfigCommand;
    // Each list takes two rows, the label above and the combo with its buttons below. Six lists
    // fill rows 0 to 11, the directory buttons share row 12, and OK and Cancel row 13.
    int row = 0;
    for (const ListDef &l : lists) {
        guiFormAdd(dialog, l.label, GuiLabel, row++, _(l.labelText));
        guiFormAdd(dialog, l.combo, GuiCombo, row, nullptr);
        for (int a = 0; a < 3; a++)
            if (l.buttons[a])
                guiFormAdd(dialog, l.buttons[a], GuiButton, row, _(actions[a]));
        row++;
    }
    guiFormAdd(dialog, CfgIdSetBiosDir, GuiButton, row, _("Set Bios Directory"));
    guiFormAdd(dialog, CfgIdSetPluginsDir, GuiButton, row++, _("Set Plugins Directory"));
    guiFormAdd(dialog, 1, GuiButton, row, _("OK"));
    guiFormAdd(dialog, 2, GuiButton, row, _("Cancel"));
}

void guiConfigFillLists(GuiForm *dialog)
{
    for (const std::string &file : listDirectory(config.PluginsDir))
        if (endsWith(file, ".so"))
            scanPlugin(dialog, file);

    // Added before any file, so the BIOS list is never empty and falls back to this entry when the
    // configured image is not found.
    addItem(dialog, CfgIdBios, _("Internal HLE Bios"), "HLE");
    for (const std::string &file : listDirectory(config.BiosDir)) {
        struct stat st;
        if (stat(hostPathJoin(config.BiosDir, file.c_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Only regular files from 512 KiB to 4 MiB are opened and examined.
        if (st.st_size < 0x80000 || st.st_size > 0x400000)
            continue;
        char text[256];
        if (cfgIdentifyBios(file.c_str(), text))
            addItem(dialog, CfgIdBios, text, file);
    }

    for (const ListDef &l : lists) {
        GuiControl *c = guiFormControl(dialog, l.combo);
        if (!c)
            continue;
        // Selects the first item whose file matches the configured name, ignoring case. With no
        // match the first item is taken, and OK would then store it; an empty list stays at -1.
        c->selected = -1;
        for (size_t i = 0; i < c->items.size() && c->selected < 0; i++)
            if (!strcasecmp(c->items[i].data.c_str(), l.field))
                c->selected = (int)i;
        if (c->selected < 0 && !c->items.empty())
            c->selected = 0;
    }
}

void guiConfigFreeLists(GuiForm *dialog)
{
    for (const ListDef &l : lists)
        if (GuiControl *c = guiFormControl(dialog, l.combo)) {
            c->items.clear();
            c->selected = -1;
        }
}

// The pointer belongs to the list item, so it must be used or copied before the lists are freed or
// refilled.
const char *guiConfigSelection(GuiForm *dialog, int comboId)
{
    GuiControl *c = guiFormControl(dialog, comboId);
    if (!c || c->selected < 0 || (size_t)c->selected >= c->items.size())
        return nullptr;
    return c->items[c->selected].data.c_str();
}

void guiConfigOk(GuiForm *dialog)
{
    // Fields are copied before the lists are freed, because the selected names live in the items.
    // A list with no selection leaves its field as it was.
    for (const ListDef &l : lists)
        if (const char *file = guiConfigSelection(dialog, l.combo))
            snprintf(l.field, 256, "%s", file);
    guiConfigFreeLists(dialog);
    guiFormEnd(dialog, 1);
    cfgSave();
    needsReset = 1;
}

void guiConfigCancel(GuiForm *dialog)
{
    guiConfigFreeLists(dialog);
    guiFormEnd(dialog, 0);
}

int guiBrowseFolder(GtkWidget *owner, const char *title, char *out)
{
    std::string path;
    // A path of 255 characters and its terminator just fill out; a longer one is refused like a
    // cancel, with out untouched.
    if (!platformChooseFolder(owner, title, &path) || path.size() > 255)
        return -1;
    memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

// The new directory holds at once (even if the dialog is then cancelled);
// one too long for the record is refused.
static void setDirectory(GuiForm *dialog, const char *title, char *field)
{
    char path[256];
    if (guiBrowseFolder(dialog->window, title, path) != 0)
        return;
    size_t len = strlen(path);
    // Names are joined onto the stored directory, so it is kept with a closing separator: "Bios"
    // becomes "Bios\". A path of 254 characters is the longest that can still gain one.
    if (len == 0 || (path[len - 1] != '\\' && path[len - 1] != '/')) {
        if (len + 1 > 255)
            return;
        path[len++] = '\\';
        path[len] = '\0';
    }
    memcpy(field, path, len + 1);
    // Refilling selects from config again, so choices made in the lists but not yet confirmed are
    // dropped.
    guiConfigFreeLists(dialog);
    guiConfigFillLists(dialog);
}

// --- plugin buttons -----------------------------------------------------

namespace {
// The values index the suffix table in pluginButton, so both must keep the same order.
enum Action { Configure, Test, About };

void pluginButton(GuiForm *dialog, int combo, const char *prefix, Action action)
{
    const char *file = guiConfigSelection(dialog, combo);
    if (!file)
        return;
    void *lib = pluginLoadLibrary(hostPathJoin(config.PluginsDir, file).c_str());
    if (!lib)
        return;
    static const char *const suffix[3] = {"configure", "test", "about"};
    // Prefix and suffix form the entry's name, such as "GSconfigure".
    std::string entry = std::string(prefix) + suffix[action];
    void *sym = pluginGetSymbol(lib, entry.c_str());
    pluginSymbolError();
    if (action == Test) {
        // A library without a test entry counts as 0 and gets the message that it should work.
        s32 result = sym ? ((s32(*)())sym)() : 0;
        guiMsgPrintf("%s", result == 0 ? _("This plugin reports that should work correctly")
                                       : _("This plugin reports that should not work correctly"));
    } else if (sym) {
        ((void (*)())sym)();
    }
    pluginFreeLibrary(lib);
}
} // namespace

// Both controllers use the prefix "PAD", so they differ only in which list supplies the library.
#define PLUGIN_BUTTONS(Name, combo, prefix)                                                            \
    void guiPluginConfigure##Name(GuiForm *dialog) { pluginButton(dialog, combo, prefix, Configure); } \
    void guiPluginTest##Name(GuiForm *dialog) { pluginButton(dialog, combo, prefix, Test); }           \
    void guiPluginAbout##Name(GuiForm *dialog) { pluginButton(dialog, combo, prefix, About); }
PLUGIN_BUTTONS(GS, CfgIdGS, "GS")
PLUGIN_BUTTONS(SPU2, CfgIdSPU2, "SPU2")
PLUGIN_BUTTONS(CDVD, CfgIdCDVD, "CDVD")
PLUGIN_BUTTONS(PAD1, CfgIdPAD1, "PAD")
PLUGIN_BUTTONS(PAD2, CfgIdPAD2, "PAD")
#undef PLUGIN_BUTTONS

void guiConfigCommand(GuiForm *dialog, int id)
{
    typedef void (*Button)(GuiForm *);
    static const struct {
        int id;
        Button handler;
    } buttons[] = {
        {1056, guiPluginConfigureGS},   {1057, guiPluginTestGS},   {1058, guiPluginAboutGS},
        {1059, guiPluginConfigureSPU2}, {1060, guiPluginTestSPU2}, {1061, guiPluginAboutSPU2},
        {1062, guiPluginConfigureCDVD}, {1063, guiPluginTestCDVD}, {1064, guiPluginAboutCDVD},
        {1067, guiPluginConfigurePAD1}, {1068, guiPluginTestPAD1}, {1069, guiPluginAboutPAD1},
        {1071, guiPluginConfigurePAD2}, {1072, guiPluginTestPAD2}, {1073, guiPluginAboutPAD2},
    };
    switch (id) {
    case 1: guiConfigOk(dialog); return;
    case 2: guiConfigCancel(dialog); return;
    case CfgIdSetBiosDir: setDirectory(dialog, _("Select Bios Directory"), config.BiosDir); return;
    case CfgIdSetPluginsDir: setDirectory(dialog, _("Select Plugins Directory"), config.PluginsDir); return;
    }
    // An id found in neither the switch nor the table does nothing.
    for (const auto &b : buttons)
        if (b.id == id)
            b.handler(dialog);
}

int guiConfigDialog(GtkWidget *owner)
{
    GuiForm dialog{};
    guiConfigBuild(&dialog);
    guiConfigFillLists(&dialog);
    int result = guiFormRun(&dialog, owner);
    // OK and Cancel have already emptied the lists; repeating it does no harm and covers a run
    // that ended without either.
    guiConfigFreeLists(&dialog);
    return result == 1;
}
