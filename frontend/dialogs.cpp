/*
 * Builds and runs the small modal dialogs for CPU options, program arguments, log switches and the
 * about text, and wraps the chooser for ELF files. A Build function fills a GuiForm from the
 * current settings and sets its command; runDialog runs the form, and the command receives the id
 * of the control pressed. Settings change only on id 1, OK. Commands look controls up by number,
 * so an id changed in a Build function must change in its command too.
 */
#include "frontend/dialogs.h"

#include <libintl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/counters.h"
#include "core/elf.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/gui.h"
#include "frontend/run_control.h"
#include "iop/iop_cpu.h"

#define _(text) dgettext("vorna", text)

// Runs a built dialog; without a display it ends as if cancelled.
static int runDialog(GuiForm *dialog, GtkWidget *owner)
{
    int result = guiFormRun(dialog, owner);
    return result < 0 ? 0 : result;
}

// An id that has no control counts as unchecked; guiLoggingDlgProc relies on this when it asks for
// all 32 bits.
static int checked(GuiForm *dialog, int id)
{
    GuiControl *c = guiFormControl(dialog, id);
    return c && c->checked;
}

// --- CPU ----------------------------------------------------------------

void guiCpuBuild(GuiForm *dialog)
{
    dialog->title = _("Cpu Config");
    dialog->command = guiCpuDlgProc;
    guiFormAdd(dialog, 1171, GuiGroup, 0, _("Misc Options"));
    guiFormAdd(dialog, 1014, GuiCheck, 1, _("Enable Console Output"))->checked = config.PsxOut != 0;
    guiFormAdd(dialog, 1015, GuiCheck, 2, _("Enable Interpreter Cpu"))->checked = config.Cpu != 0;
    guiFormAdd(dialog, 1, GuiButton, 3, _("OK"));
    guiFormAdd(dialog, 2, GuiButton, 3, _("Cancel"));
}

void guiCpuDlgProc(GuiForm *dialog, int id)
{
    if (id == 2) {
        guiFormEnd(dialog, 0);
        return;
    }
    if (id != 1)
        return;
    s32 cpu = checked(dialog, 1015);
    if (cpu != config.Cpu) {
        // Both processors change back end together, as at start-up.
        config.Cpu = cpu;
        // Shut down before the pointers change: afterwards eeCpu and iopCpu no longer lead to the
        // back ends that were in use.
        eeCpu->shutdown();
        iopCpu->shutdown();
        eeCpu = config.Cpu ? &eeCpuInterpreter : &eeCpuRecompiler;
        iopCpu = config.Cpu ? &iopCpuInterpreter : &iopCpuRecompiler;
        // The previous back ends are already shut down here, so a failed start of either new one
        // ends the program.
        if (eeCpu->init() == -1 || iopCpu->init() == -1) {
            guiSystemShutdown();
            exit(1);
        }
        eeCpu->reset();
        iopCpu->reset();
    }
    config.PsxOut = checked(dialog, 1014);
    eeCounterSetDisplayPhase();
    cfgSave();
    if (config.PsxOut)
        conOpen();
    else
        conClose();
    guiFormEnd(dialog, 1);
}

int guiCpuDialog(GtkWidget *owner)
{
    GuiForm dialog{};
    guiCpuBuild(&dialog);
    return runDialog(&dialog, owner);
}

// --- program arguments ----------------------------------------------------

void guiArgumentsBuild(GuiForm *dialog)
{
    dialog->title = _("Program arguments");
    dialog->command = guiArgumentsDlgProc;
    guiFormAdd(dialog, 1173, GuiLabel, 0, _("Fill in the command line arguments for opened program:"));
    GuiControl *edit = guiFormAdd(dialog, 1155, GuiEdit, 1, nullptr);
    // strnlen keeps the read inside the array even if no terminator is found; the last byte stays
    // reserved for one.
    edit->text.assign(programArguments, strnlen(programArguments, sizeof programArguments - 1));
    edit->maxLength = sizeof programArguments - 1;
    guiFormAdd(dialog, 1172, GuiLabel, 2, _("Tip: If you don't know what to write\nleave it blank"));
    guiFormAdd(dialog, 1, GuiButton, 3, _("OK"));
    guiFormAdd(dialog, 2, GuiButton, 3, _("Cancel"));
}

void guiArgumentsDlgProc(GuiForm *dialog, int id)
{
    if (id == 1) {
        GuiControl *edit = guiFormControl(dialog, 1155);
        // Clearing the whole field first removes the tail of a longer earlier text.
        memset(programArguments, 0, sizeof programArguments);
        if (edit) {
            // The edit box counts characters, the field bytes: cut at the
            // last whole UTF-8 character that fits.
            size_t n = edit->text.size();
            if (n > sizeof programArguments - 1) {
                n = sizeof programArguments - 1;
                // Here text[n] is the first byte to be dropped. If it is a continuation byte, the
                // cut falls inside a character and n moves back to its lead byte. With limit L and
                // a three-byte character starting at L - 1, n ends at L - 1 and the character is
                // left out whole.
                while (n > 0 && ((u8)edit->text[n] & 0xC0) == 0x80)
                    n--;
            }
            memcpy(programArguments, edit->text.data(), n);
        }
        programArguments[sizeof programArguments - 1] = '\0';
    }
    if (id == 1 || id == 2)
        guiFormEnd(dialog, id == 1);
}

int guiArgumentsDialog(GtkWidget *owner)
{
    GuiForm dialog{};
    guiArgumentsBuild(&dialog);
    return runDialog(&dialog, owner);
}

// --- open ELF -------------------------------------------------------------

int guiOpenElfDialog(char *out)
{
    std::string path;
    if (!platformChooseFile(guiMainWindow, _("Open ELF File"), _("PS2 ELF Files"), &path))
        return 0;
    struct stat st;
    // 255 bytes and the terminator just fill the 256 bytes of out, which stays untouched unless
    // both checks pass.
    if (path.size() > 255 || stat(path.c_str(), &st) != 0)
        return 0; // a name that does not fit bootFilePath is not opened either
    memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// --- logging ----------------------------------------------------------------

static const struct {
    // Gives both the position in varLog and the control id, 1500 + bit. The numbers have gaps, so
    // the table index cannot replace it.
    int bit;
    const char *text;
} logBoxes[] = {
    {0, "Cpu log"},         {1, "Unknown Memory log"}, {2, "HW log"},      {3, "DMA log"},
    {4, "Bios log"},        {5, "Elf log"},            {6, "FPU log"},     {7, "MMI log"},
    {8, "VUO log"},         {9, "COP0 log"},           {10, "VIF log"},    {11, "Stratch pad log"},
    {12, "Gif log"},        {13, "SIF log"},           {14, "IPU log"},    {15, "VUMicro log"},
    {16, "RPC services log"}, {20, "IOP cpu log"},     {21, "Unknown Memory log"}, {22, "HW log"},
    {23, "Bios log"},       {24, "DMA log"},           {25, "PAD log"},    {26, "GTE log"},
    {27, "CDR log"},        {31, "Log to STDOUT"},
};

void guiLoggingBuild(GuiForm *dialog)
{
    dialog->title = _("Logging");
    dialog->command = guiLoggingDlgProc;
    int row = 0;
    for (size_t i = 0; i < sizeof logBoxes / sizeof logBoxes[0]; i++) {
        // Boxes stand three to a row by table index, so the first 17 take rows 1 to 6. Bit 20, at
        // index 17, puts the group on row 7 and itself on row 8; index 18 begins row 9. Bit 31
        // gets row 12 to itself, and OK follows on 13.
        if (logBoxes[i].bit == 20)
            guiFormAdd(dialog, 1600, GuiGroup, ++row, "IOP");
        if (logBoxes[i].bit == 20 || logBoxes[i].bit == 31 || i % 3 == 0)
            row++;
        guiFormAdd(dialog, 1500 + logBoxes[i].bit, GuiCheck, row, logBoxes[i].text)->checked =
            (varLog >> logBoxes[i].bit) & 1;
    }
    guiFormAdd(dialog, 1, GuiButton, ++row, _("OK"));
}

// Closing the window (2) leaves varLog alone.
void guiLoggingDlgProc(GuiForm *dialog, int id)
{
    if (id == 1) {
        // The word is rebuilt from zero, so bits without a box, 17 to 19 and 28 to 30, come out
        // clear.
        u32 word = 0;
        for (int bit = 0; bit < 32; bit++)
            if (checked(dialog, 1500 + bit))
                word |= 1u << bit;
        varLog = word;
        cfgSave();
    }
    if (id == 1 || id == 2)
        guiFormEnd(dialog, id == 1);
}

int guiLoggingDialog(GtkWidget *owner)
{
    GuiForm dialog{};
    guiLoggingBuild(&dialog);
    return runDialog(&dialog, owner);
}

// --- about ------------------------------------------------------------------

void guiAboutBuild(GuiForm *dialog)
{
    dialog->title = _("About");
    dialog->command = guiAboutDlgProc;
    guiFormAdd(dialog, 113, GuiLogo, 0, nullptr);
    guiFormAdd(dialog, 1014, GuiLabel, 0, _("VORNA EMU\n"));
    guiFormAdd(dialog, 1164, GuiLabel, 1, _("Written by the Vorna developers."));
    guiFormAdd(dialog, 1163, GuiLabel, 2, _("Thanks to everyone who tested and reported."));
    guiFormAdd(dialog, 1, GuiButton, 3, _("OK"));
}

void guiAboutDlgProc(GuiForm *dialog, int id)
{
    // There is nothing to cancel here, so closing the window gives the same result as OK.
    if (id == 1 || id == 2)
        guiFormEnd(dialog, 1);
}

int guiAboutDialog(GtkWidget *owner)
{
    GuiForm dialog{};
    guiAboutBuild(&dialog);
    return runDialog(&dialog, owner);
}
