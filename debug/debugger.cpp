// The debugger: stepping, "Go" to a breakpoint, the 29-line listing around
// the pc, breakpoints and the code dump.
#include "debug/debugger.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "core/ee_machine.h"
#include "debug/debug_windows.h"
#include "debug/disasm/disasm.h"
#include "debug/stats.h"
#include "frontend/plugins.h"
#include "platform/intl.h"

#define _(text) dgettext("vorna", text)

DbgBreakpoint dbgBreakpoints[DBG_BREAKPOINTS];
u32 dbgListTop;
s32 dbgMarkedLine = -1;

enum {
    IdList = 1010, IdScroll = 1034, IdMarkLeft = 1039, IdMarkRight = 1068,
    IdGo = 1032, IdStep = 1030, IdSkip = 1031, IdLog = 1037, IdResetPc = 1035, IdJump = 1036,
    IdBpExec = 1033, IdBpCount = 1038, IdClearBp = 1099, IdDumpCode = 1097, IdDumpMemory = 1098,
    IdCpuOps = 1175, IdClose = 1029,
    IdEscapeKey = 9000, // Esc in the window: stops a running "Go"
};

// The open debugger, and what a running "Go" was asked to do.
static GuiForm *debugger;
static int going, stopGo, closeAfterGo, pluginsClosed;

int dbgBreakpointHit(u32 address)
{
    for (const DbgBreakpoint &b : dbgBreakpoints) {
        if (b.kind == DbgBpExec && b.value == address)
            return 1;
        // Unsigned bounds: near cycle 0 the lower one wraps and nothing matches.
        if (b.kind == DbgBpCycle && eeRegs.cycle - 10 <= b.value && b.value <= eeRegs.cycle + 10)
            return 1;
    }
    return 0;
}

static void setText(GuiForm *form, int id, const char *text)
{
    if (GuiControl *c = guiFormControl(form, id))
        c->text = text;
}

void dbgListingRefresh()
{
    if (!debugger)
        return;
    if (dbgMarkedLine >= 0 && dbgMarkedLine < DBG_LISTING_LINES) {
        setText(debugger, IdMarkLeft + dbgMarkedLine, "");
        setText(debugger, IdMarkRight + dbgMarkedLine, "");
    }
    dbgMarkedLine = -1;
    if (dbgListTop == 0)
        dbgListTop = eeRegs.pc;
    GuiControl *list = guiFormControl(debugger, IdList);
    list->items.clear();
    list->selected = -1;
    // Past 0xFFFFFF8C the 29 lines would wrap: nothing is listed.
    if (dbgListTop < 0xFFFFFF8C) {
        for (u32 a = dbgListTop; a < dbgListTop + DBG_LISTING_LINES * 4; a += 4) {
            char line[DIS_EE_TEXT_SIZE + 32];
            u32 word;
            // The page table alone: no hardware register is ever read here.
            if (eeMemPeek32(a & ~3u, &word))
                snprintf(line, sizeof line, "%s", disEeInstruction(word, a));
            else
                snprintf(line, sizeof line, "%8.8x 00000000: NULL MEMORY", a);
            if (a == eeRegs.pc)
                dbgMarkedLine = (s32)list->items.size();
            list->items.push_back({line, ""});
        }
    }
    if (dbgMarkedLine >= 0) {
        list->selected = dbgMarkedLine;
        setText(debugger, IdMarkLeft + dbgMarkedLine, ">");
        setText(debugger, IdMarkRight + dbgMarkedLine, "<");
    }
    guiFormRefresh(debugger);
}

void dbgRefresh()
{
    dbgListingRefresh();
    dbgRegistersRefresh();
}

void dbgDebuggerBuild(GuiForm *dialog)
{
    dialog->title = _("R5900 Debugger");
    dialog->command = dbgDebuggerCommand;
    dialog->scroll = dbgDebuggerScroll;
    dialog->monospace = 1;
    dialog->defaultButton = -1;
    dialog->escapeCommand = IdEscapeKey;
    // The register sheet stands beside the listing, not over it.
    dialog->shown = [](GuiForm *form, int) { guiFormPlaceBeside(dbgRegisterSheet(), form); };
    GuiControl *list = guiFormAdd(dialog, IdList, GuiList, 0, "");
    list->lines = DBG_LISTING_LINES;
    list->markerLeft = IdMarkLeft;
    list->markerRight = IdMarkRight;
    guiFormAdd(dialog, IdScroll, GuiScroll, 0, "");
    for (int i = 0; i < DBG_LISTING_LINES; i++) {
        guiFormAdd(dialog, IdMarkLeft + i, GuiLabel, -1, ">");
        guiFormAdd(dialog, IdMarkRight + i, GuiLabel, -1, "<");
    }
    const struct {
        int id, row;
        const char *text;
    } buttons[] = {
        {IdGo, 1, N_("Go")}, {IdStep, 1, N_("Step")}, {IdSkip, 1, N_("Skip")}, {IdLog, 1, N_("Un/Set Log")},
        {IdResetPc, 1, N_("Reset to PC")}, {IdJump, 1, N_("Jump to ADDR")}, {IdBpExec, 2, N_("Bkpt on Exec")},
        {IdBpCount, 2, N_("Bkpt on Count")}, {IdClearBp, 2, N_("Clear Bkpts")}, {IdDumpCode, 3, N_("Dump code")},
        {IdDumpMemory, 3, N_("Dump memory")}, {IdCpuOps, 3, N_("Cpu ops")}, {IdClose, 3, N_("Close")},
    };
    for (const auto &b : buttons)
        guiFormAdd(dialog, b.id, GuiButton, b.row, _(b.text));
    // The recompiler's step does nothing: stepping there would only hang.
    bool interpreter = eeCpu == &eeCpuInterpreter;
    guiFormControl(dialog, IdGo)->enabled = interpreter;
    guiFormControl(dialog, IdStep)->enabled = interpreter;
}

void dbgDebuggerInit(GuiForm *dialog, GtkWidget *sheetOwner)
{
    debugger = dialog;
    going = stopGo = closeAfterGo = pluginsClosed = 0;
    memset(dbgBreakpoints, 0, sizeof dbgBreakpoints);
    dbgListTop = 0;
    for (int i = 0; i < DBG_LISTING_LINES; i++) {
        setText(dialog, IdMarkLeft + i, "");
        setText(dialog, IdMarkRight + i, "");
    }
    dbgCreateRegisterSheet(sheetOwner);
    dbgRegistersRefresh();
    dbgListingRefresh();
}

static int runDialog(void (*build)(GuiForm *), GtkWidget *owner)
{
    GuiForm form{};
    build(&form);
    return guiFormRun(&form, owner);
}

static void closeDebugger(GuiForm *dialog)
{
    dbgCloseRegisterSheet();
    guiFormEnd(dialog, 0);
    debugger = nullptr;
    if (!pluginsClosed)
        pluginCloseAll();
}

// Steps until a breakpoint matches, in slices between which the windows
// get their events (a click on "Go" again or on "Close", or Esc, stops it);
// then one more step, as after a breakpoint.
static void go(GuiForm *dialog)
{
    if (!dbgBreakpointHit(eeRegs.pc)) {
        going = 1;
        stopGo = 0;
        setText(dialog, IdGo, _("Stop"));
        guiFormRefresh(dialog);
        bool hit = false;
        while (!hit && !stopGo) {
            for (int i = 0; i < DBG_GO_SLICE && !hit; i++) {
                eeCpu->step();
                hit = dbgBreakpointHit(eeRegs.pc) != 0;
            }
            if (!hit)
                platformPumpEvents();
        }
        going = 0;
        setText(dialog, IdGo, _("Go"));
        if (closeAfterGo) {
            closeDebugger(dialog);
            return;
        }
        if (!hit) { // stopped by the user where it stands
            dbgListTop = 0;
            dbgRefresh();
            return;
        }
    }
    eeCpu->step();
    dbgListTop = 0;
    dbgRefresh();
}

void dbgEscapePressed()
{
    // Leaving the debugger as Esc leaves a run: the plugins are closed
    // already, the main window comes back once the dialog has ended.
    if (!debugger)
        return;
    pluginsClosed = 1;
    if (going) {
        stopGo = 1;
        closeAfterGo = 1;
    } else {
        closeDebugger(debugger);
    }
}

void dbgDebuggerCommand(GuiForm *dialog, int id)
{
    if (going) {
        // While "Go" runs only stopping it (and leaving) is heard.
        if (id == IdGo || id == IdClose || id == IdEscapeKey) {
            stopGo = 1;
            closeAfterGo = id == IdClose;
        }
        return;
    }
    bool interpreter = eeCpu == &eeCpuInterpreter;
    switch (id) {
    case IdGo:
        if (interpreter)
            go(dialog);
        break;
    case IdStep:
        if (!interpreter)
            break;
        eeCpu->step();
        dbgListTop = 0;
        dbgRefresh();
        break;
    case IdSkip:
        eeRegs.pc += 4;
        dbgListTop = 0;
        dbgRefresh();
        break;
    case IdLog: eeLogFlag = 1 - eeLogFlag; break;
    case IdResetPc:
        dbgListTop = 0;
        dbgListingRefresh();
        break;
    case IdJump:
        runDialog(dbgJumpBuild, dialog->window);
        dbgListingRefresh();
        break;
    case IdBpExec: runDialog(dbgBpExecBuild, dialog->window); break;
    case IdBpCount: runDialog(dbgBpCountBuild, dialog->window); break;
    case IdClearBp: memset(dbgBreakpoints, 0, sizeof dbgBreakpoints); break;
    case IdDumpCode: runDialog(dbgDumpCodeBuild, dialog->window); break;
    case IdDumpMemory: dbgMemoryDlgProc(dialog->window); break;
    case IdCpuOps: statsDump(); break;
    case IdClose: closeDebugger(dialog); break;
    default: break; // the title bar's close does nothing
    }
}

void dbgDebuggerScroll(GuiForm *, int, int code)
{
    switch (code) {
    case GuiScrollLineUp: dbgListTop -= 4; break;
    case GuiScrollLineDown: dbgListTop += 4; break;
    case GuiScrollPageUp: dbgListTop -= DBG_LISTING_LINES * 4; break;
    case GuiScrollPageDown: dbgListTop += DBG_LISTING_LINES * 4; break;
    default: return;
    }
    dbgListingRefresh();
}

int dbgDebuggerDlgProc(GtkWidget *owner)
{
    GuiForm dialog{};
    dbgDebuggerBuild(&dialog);
    if (!platformGuiAvailable()) {
        pluginCloseAll(); // left at once, as Close leaves it
        return 0;
    }
    // The sheet opens beside the dialog once it is up.
    dbgDebuggerInit(&dialog, owner);
    guiFormRun(&dialog, owner);
    if (debugger == &dialog) // ended by its window, not by Close
        closeDebugger(&dialog);
    return 0;
}

// --- the small dialogs --------------------------------------------------

// At most 8 characters as hexadecimal; text that does not parse leaves
// the value as it was.
static void readHex(GuiForm *dialog, int id, u32 *value)
{
    GuiControl *c = guiFormControl(dialog, id);
    unsigned parsed;
    if (c && sscanf(c->text.substr(0, 8).c_str(), "%x", &parsed) == 1)
        *value = parsed;
}

static void hexEdit(GuiForm *dialog, int id, int row, const char *label, u32 value)
{
    char text[16];
    snprintf(text, sizeof text, "%08X", value);
    guiFormAdd(dialog, 0, GuiLabel, row, label);
    guiFormAdd(dialog, id, GuiEdit, row, text)->maxLength = 8;
}

static void okCancel(GuiForm *dialog, int row)
{
    guiFormAdd(dialog, 1, GuiButton, row, _("OK"));
    guiFormAdd(dialog, 2, GuiButton, row, _("Cancel"));
}

void dbgBpExecBuild(GuiForm *dialog)
{
    dialog->title = _("BreakPoint on Exec");
    dialog->command = dbgBpExecDlgProc;
    hexEdit(dialog, 1001, 0, _("Enter BreakPoint Address:"), dbgBreakpoints[0].value);
    okCancel(dialog, 1);
}

// OK stores the typed value into a breakpoint record of that kind.
static void breakpointDlgProc(GuiForm *dialog, int id, int edit, DbgBreakpoint *record, u32 kind)
{
    if (id == 1) {
        readHex(dialog, edit, &record->value);
        record->kind = kind;
    }
    if (id == 1 || id == 2)
        guiFormEnd(dialog, id == 1);
}

void dbgBpExecDlgProc(GuiForm *dialog, int id)
{
    breakpointDlgProc(dialog, id, 1001, &dbgBreakpoints[0], DbgBpExec);
}

void dbgBpCountBuild(GuiForm *dialog)
{
    dialog->title = _("BreakPoint on Count");
    dialog->command = dbgBpCountDlgProc;
    hexEdit(dialog, 1002, 0, _("Enter BreakPoint Count:"), dbgBreakpoints[1].value);
    okCancel(dialog, 1);
}

void dbgBpCountDlgProc(GuiForm *dialog, int id)
{
    breakpointDlgProc(dialog, id, 1002, &dbgBreakpoints[1], DbgBpCycle);
}

void dbgJumpBuild(GuiForm *dialog)
{
    dialog->title = _("Jump to specific address");
    dialog->command = dbgJumpDlgProc;
    hexEdit(dialog, 1097, 0, _("Enter new PC Address:"), eeRegs.pc);
    okCancel(dialog, 1);
}

void dbgJumpDlgProc(GuiForm *dialog, int id)
{
    if (id == 1) {
        u32 address = eeRegs.pc;
        readHex(dialog, 1097, &address);
        // The address lands on line 14; the pc stays.
        dbgListTop = (address & ~3u) - 56;
    }
    if (id == 1 || id == 2)
        guiFormEnd(dialog, id == 1);
}

void dbgDumpCodeBuild(GuiForm *dialog)
{
    dialog->title = _("Dump code");
    dialog->command = dbgDumpCodeDlgProc;
    hexEdit(dialog, 1172, 0, _("Start PC Address:"), eeRegs.pc);
    hexEdit(dialog, 1098, 1, _("End PC Address:"), eeRegs.pc);
    guiFormAdd(dialog, 0, GuiLabel, 2, _("Filename:"));
    guiFormAdd(dialog, 1099, GuiEdit, 2, "disasm.txt")->maxLength = 127;
    okCancel(dialog, 3);
}

bool dbgDumpCode(u32 start, u32 end, const char *path)
{
    FILE *f = fopen(path, "w");
    if (!f)
        return false;
    fputs("----------------------------------\n", f);
    fputs("DISASM TEXT DOCUMENT BY VORNA     \n", f);
    fputs("----------------------------------\n", f);
    u32 savedCode = eeRegs.code, savedPc = disEePc;
    // A 64-bit walk: the last word of the address space ends it.
    for (u64 a = start; a <= end; a += 4) {
        u32 address = (u32)a;
        u32 word = eeMemRead32(address);
        char text[DIS_EE_TEXT_SIZE];
        eeRegs.code = word;
        disEePc = address;
        disEeTable[word >> 26](text);
        fprintf(f, dbgBreakpointHit(address) ? "*%08X %08X: %s\n" : "%08X %08X: %s\n", address, word, text);
    }
    eeRegs.code = savedCode;
    disEePc = savedPc;
    fclose(f);
    return true;
}

void dbgDumpCodeDlgProc(GuiForm *dialog, int id)
{
    if (id == 1) {
        u32 start = eeRegs.pc, end = eeRegs.pc;
        readHex(dialog, 1172, &start);
        readHex(dialog, 1098, &end);
        std::string name = guiFormControl(dialog, 1099)->text.substr(0, 127);
        dbgDumpCode(start & ~3u, end & ~3u, name.c_str()); // a file that cannot be opened: nothing written
    }
    if (id == 1 || id == 2)
        guiFormEnd(dialog, id == 1);
}
