// The register sheet: every register of the EE, its FPU and both vector
// units as text, on seven pages; a page gets its texts once it has been
// shown.
#include <libintl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/r5900/r5900.h"
#include "debug/debugger.h"
#include "platform/intl.h"
#include "vu/vu.h"

#define _(text) dgettext("vorna", text)

// The order must match the titles in sheet->pages, since these values also index pageShown.
enum { PageR5900, PageCop0, PageCop1, PageCop2f, PageCop2c, PageVu1f, PageVu1c, PageCount };

// One form serves every opening of the sheet; it is built on first use and then kept.
static GuiForm sheetForm;
static bool sheetBuilt;

// Edit ids in register order for the pages whose ids do not simply run on.
static int r5900Id(int i) // GPR 0-31, then PC, HI, LO
{
    // The ids run in three stretches: 0 to 10 give 1047 to 1057, 11 gives 1063, and 12 to 31 give
    // 1068 to 1087. PC, HI and LO follow as 32, 33 and 34.
    if (i <= 10) return 1047 + i;
    if (i == 11) return 1063;
    if (i < 32) return 1068 + (i - 12);
    return i == 32 ? 1089 : i == 33 ? 1091 : 1092;
}

// Register 7 maps to 1020, 8 to 1100, 21 to 1034, 26 to 1113 and 31 to 1044. Some results, such as
// 1038 for register 25, are used again on other pages, so an id means something only together with
// its page.
static int cop0Id(int i)
{
    if (i <= 6) return 1093 + i;
    if (i == 7) return 1020;
    if (i <= 20) return 1100 + (i - 8);
    if (i <= 25) return 1034 + (i - 21);
    if (i <= 30) return 1113 + (i - 26);
    return 1044;
}

static const char *const gprLabels[32] = {
    "R0", "AT", "V0", "V1", "A0", "A1", "A2", "A3", "T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7",
    "S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "T8", "T9", "K0", "K1", "GP", "SP", "FP", "RA",
};

static const char *const cop0Labels[32] = {
    "Index", "Random", "EntryLo0", "EntryLo1", "Context", "PageMask", "Wired", "", "BadVAddr", "Count",
    "EntryHi", "Compare", "Status", "Cause", "EPC", "PRId", "Config", "", "", "", "", "", "", "",
    "Debug", "Perf", "", "", "TagLo", "TagHi", "ErrorEPC", "",
};

// VI names are written into one static buffer, so such a result holds only until the next call for
// a slot below 16. Slots from 16 up have names for VU0 alone; for VU1 the label is empty, though
// its edit still exists.
static const char *viLabel(int slot, bool vu0)
{
    static char name[16];
    if (slot < 16) {
        snprintf(name, sizeof name, "VI%02d", slot);
        return name;
    }
    if (!vu0)
        return "";
    switch (slot) {
    case VU_STATUS: return _("Status Flag");
    case VU_MAC: return _("MAC Flag");
    case VU_CLIP: return _("Clipping Flag");
    case VU_R: return _("R register");
    case VU_I: return _("I register");
    case VU_Q: return _("Q register");
    case VU_P: return _("P register");
    case VU_TPC: return _("TPC register");
    case VU_CMSAR0: return _("CMSAR0 reg");
    case VU_FBRST: return _("FBRST register");
    case VU_VPU_STAT: return _("VPU-STAT reg");
    case VU_CMSAR1: return _("CMSAR1 reg");
    default: return "";
    }
}

// Two registers to a row: a label and its edit each.
static void addEdit(GuiForm *sheet, int page, int index, int id, const char *label, bool readOnly, int width = 0)
{
    // Indexes 0 and 1 share a row, 2 and 3 the next. The factor of 100 keeps the rows of different
    // pages apart: index 33 on page 2 lands on row 216.
    int row = page * 100 + index / 2;
    guiFormAdd(sheet, 0, GuiLabel, row, label)->page = page;
    GuiControl *edit = guiFormAdd(sheet, id, GuiEdit, row, "");
    edit->page = page;
    edit->readOnly = readOnly;
    edit->enabled = readOnly; // the others are shown disabled
    edit->widthChars = width;
}

// "0x" and four groups of eight digits, every digit in view; four "%f"
// values of small numbers.
enum { QuadChars = 37, VectorChars = 35 };

void dbgRegisterSheetBuild(GuiForm *sheet)
{
    sheet->title = _("Debugger");
    sheet->pages = {"R5900", "COP0", "COP1", "COP2F", "COP2C", "VU1F", "VU1C"};
    sheet->pageShown.assign(PageCount, 0);
    sheet->monospace = 1;
    sheet->defaultButton = -1;
    sheet->escapeCommand = -1;
    sheet->x = 450;
    sheet->y = 0;
    sheet->width = 600;
    sheet->height = 515;
    // PC is a 32-bit word and keeps the default width; the other 34 registers are 128 bits wide
    // and need room for the full quad.
    for (int i = 0; i < 35; i++)
        addEdit(sheet, PageR5900, i, r5900Id(i), i < 32 ? gprLabels[i] : i == 32 ? "PC" : i == 33 ? "HI" : "LO", true,
                i == 32 ? 0 : QuadChars);
    for (int i = 0; i < 32; i++)
        addEdit(sheet, PageCop0, i, cop0Id(i), cop0Labels[i], true);
    char label[16];
    for (int i = 0; i < 32; i++) {
        snprintf(label, sizeof label, "FP%d", i);
        addEdit(sheet, PageCop1, i, 1118 + i, label, false);
    }
    addEdit(sheet, PageCop1, 32, 1150, "FCR0", false);
    addEdit(sheet, PageCop1, 33, 1151, "FCR31", false);
    addEdit(sheet, PageCop1, 34, 1036, _("Accumulator"), false);
    // The first ids here and in the loop below, 1005, 1071, 1038 and 1103, must agree with the
    // units table in dbgRegistersRefresh, or values would go to the wrong edits or to none.
    for (int i = 0; i < 32; i++) {
        snprintf(label, sizeof label, "VF%02d", i);
        addEdit(sheet, PageCop2f, i, 1005 + i, label, true, VectorChars);
        addEdit(sheet, PageVu1f, i, 1071 + i, label, true, VectorChars);
    }
    for (int i = 0; i < 32; i++) {
        addEdit(sheet, PageCop2c, i, 1038 + i, viLabel(i, true), false);
        addEdit(sheet, PageVu1c, i, 1103 + i, viLabel(i, false), false);
    }
    addEdit(sheet, PageCop2c, 32, 1070, _("Accumulator"), true);
    addEdit(sheet, PageVu1c, 32, 1135, _("Accumulator"), true);
}

// Builds the form on the first call and returns the same one afterwards. The callback is set here
// and not in the build function, so a form built directly by dbgRegisterSheetBuild does not
// trigger refreshes of this one.
GuiForm *dbgRegisterSheet()
{
    if (!sheetBuilt) {
        sheetForm = GuiForm();
        dbgRegisterSheetBuild(&sheetForm);
        sheetForm.pageShow = [](GuiForm *, int) { dbgRegistersRefresh(); };
        sheetBuilt = true;
    }
    return &sheetForm;
}

GtkWidget *dbgCreateRegisterSheet(GtkWidget *owner)
{
    // A new sheet: no page has been shown, none holds a text yet.
    GuiForm *sheet = dbgRegisterSheet();
    // The form outlives its window, so page marks and texts from an earlier opening have to be
    // dropped. Labels keep their text.
    sheet->pageShown.assign(PageCount, 0);
    for (GuiControl &c : sheet->controls)
        if (c.kind == GuiEdit)
            c.text.clear();
    return guiFormOpen(sheet, owner);
}

void dbgCloseRegisterSheet()
{
    // A sheet that was never built has nothing to close, and testing the flag avoids building it
    // just for that.
    if (sheetBuilt)
        guiFormClose(&sheetForm);
}

// Ids repeat between pages: an edit is its page and its id.
static void put(GuiForm *sheet, int page, int id, const char *text)
{
    // Skipping pages not yet shown lets dbgRegistersRefresh offer every register each time while
    // only visited pages take the text.
    if (page >= (int)sheet->pageShown.size() || !sheet->pageShown[page])
        return;
    for (GuiControl &c : sheet->controls)
        if (c.id == id && c.page == page && c.kind == GuiEdit)
            c.text = text;
}

// The most significant word comes first, so a register holding 1 ends in _00000001. The text is
// always 37 characters, the width QuadChars reserves.
static void putQuad(GuiForm *sheet, int page, int id, const u128 &v)
{
    char text[48];
    snprintf(text, sizeof text, "0x%08X_%08X_%08X_%08X", v.UL[3], v.UL[2], v.UL[1], v.UL[0]);
    put(sheet, page, id, text);
}

// Hex without prefix or leading zeros: 16 shows as "10".
static void putWord(GuiForm *sheet, int page, int id, u32 v)
{
    char text[16];
    snprintf(text, sizeof text, "%x", v);
    put(sheet, page, id, text);
}

// The components print from index 3 down to 0, the same order as the quads. The largest float
// takes 47 characters with "%f", so four with separators and terminator need 192 of the 256 bytes.
static void putVector(GuiForm *sheet, int page, int id, const float *v)
{
    char text[256];
    snprintf(text, sizeof text, "%f_%f_%f_%f", v[3], v[2], v[1], v[0]);
    put(sheet, page, id, text);
}

static void putFloat(GuiForm *sheet, int page, int id, float v)
{
    char text[64];
    snprintf(text, sizeof text, "%f", v);
    put(sheet, page, id, text);
}

// Copies the current register state into the sheet and then redraws it. It may run before the
// sheet is ever opened: the form is built on demand, and with no page marked as shown no edit
// changes.
void dbgRegistersRefresh()
{
    GuiForm *sheet = dbgRegisterSheet();
    for (int i = 0; i < 32; i++)
        putQuad(sheet, PageR5900, r5900Id(i), eeRegs.gpr[i]);
    putWord(sheet, PageR5900, r5900Id(32), eeRegs.pc);
    putQuad(sheet, PageR5900, r5900Id(33), eeRegs.hi);
    putQuad(sheet, PageR5900, r5900Id(34), eeRegs.lo);
    for (int i = 0; i < 32; i++)
        putWord(sheet, PageCop0, cop0Id(i), eeRegs.cp0[i]);
    for (int i = 0; i < 32; i++)
        putFloat(sheet, PageCop1, 1118 + i, eeFpuRegs.fpr[i].f);
    putWord(sheet, PageCop1, 1150, eeFpuRegs.fcr[0]);
    putWord(sheet, PageCop1, 1151, eeFpuRegs.fcr[31]);
    putFloat(sheet, PageCop1, 1036, eeFpuRegs.acc.f);
    // Both vector units run through one loop. The accumulator is a vector but sits on the integer
    // page, after the 32 VI slots.
    const struct {
        const VuState *unit;
        int floatPage, intPage, firstVf, firstVi, acc;
    } units[] = {{&vu0State, PageCop2f, PageCop2c, 1005, 1038, 1070}, {&vu1State, PageVu1f, PageVu1c, 1071, 1103, 1135}};
    for (const auto &u : units) {
        for (int i = 0; i < 32; i++) {
            putVector(sheet, u.floatPage, u.firstVf + i, u.unit->regs.vf[i]);
            putWord(sheet, u.intPage, u.firstVi + i, u.unit->regs.vi[i]);
        }
        putVector(sheet, u.intPage, u.acc, u.unit->regs.acc);
    }
    guiFormRefresh(sheet);
}
