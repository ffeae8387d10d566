// The main menu: its table and what each command does.
#include <libintl.h>

#include <cstdlib>
#include <cstring>

#include "debug/debug_windows.h"
#include "frontend/config.h"
#include "frontend/config_dialog.h"
#include "frontend/console.h"
#include "frontend/dialogs.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/plugins.h"
#include "frontend/run_control.h"
#include "platform/output.h"

#define _(text) dgettext("vorna", text)

// Ids from IdLanguageFirst upward stand for positions in guiLangList, so 50002 is guiLangList[2].
// A new fixed command must stay outside that range.
enum {
    IdOpenElf = 40001, IdMemoryDump = 40002, IdExit = 40003, IdExecute = 40004, IdReset = 40005,
    IdAbout = 40006, IdConfigure = 40007, IdCpu = 40008, IdGraphics = 40009, IdControllers = 40010,
    IdLogging = 40011, IdSound = 40012, IdCdvdrom = 40013, IdArguments = 40014, IdRunCd = 40015,
    IdDebugger = 40016, IdRemoteDebugging = 122, IdLanguageFirst = 50000,
};

// The menu is a flat list in which order gives the structure: the entries after a popup belong to
// it until its end entry, so each popup here is closed before the next one opens. The popup and
// item helpers translate the text they are given.
std::vector<GuiMenuEntry> guiCreateMenu()
{
    std::vector<GuiMenuEntry> m;
    auto popup = [&](const char *text) { m.push_back({_(text), -1, GuiMenuPopup}); };
    auto item = [&](const char *text, int id, int flags = 0) { m.push_back({_(text), id, flags}); };
    // The empty text does not go through _(), because gettext answers an empty string with the
    // catalogue's header entry.
    auto separator = [&] { m.push_back({"", -1, GuiMenuSeparator}); };
    auto end = [&] { m.push_back({"", -1, GuiMenuEnd}); };

    popup("&File");
    item("&Run CD", IdRunCd);
    item("&Open ELF File", IdOpenElf);
    separator();
    item("E&xit", IdExit);
    end();
    popup("&Run");
    item("E&xecute", IdExecute);
    item("Re&set", IdReset);
    item("&Arguments", IdArguments);
    end();
    popup("&Config");
    item("&Configure", IdConfigure);
    separator();
    item("&Graphics", IdGraphics);
    item("C&ontrollers", IdControllers);
    item("&Sound", IdSound);
    item("C&dvdrom", IdCdvdrom);
    separator();
    item("C&pu", IdCpu);
    end();
    popup("&Language");
    // These entries bypass item because guiLanguageName has already translated the name. strcmp
    // gives 0 for the language in use, which therefore gets the checked flag, while the others are
    // only checkable.
    for (int i = 0; i < guiLangCount; i++)
        m.push_back({guiLanguageName(guiLangList[i]), IdLanguageFirst + i,
                     strcmp(guiLangList[i], config.Lang) ? GuiMenuCheckable : GuiMenuChecked});
    end();
    popup("&Debug");
    item("Enter &Debugger...", IdDebugger);
    item("&Remote Debugging", IdRemoteDebugging);
    item("Memory Dump", IdMemoryDump);
    item("&Logging", IdLogging, GuiMenuGreyed);
    end();
    popup("&Help");
    item("&About...", IdAbout);
    end();
    return m;
}

// The run before the debugging tools closed our window or gave it to the GS
// plugin; the user always gets one whole main window back (the old one, if
// any, goes).
static void restoreMainWindow()
{
    guiCreateMainWindow(GuiShowNormal);
}

static void remoteDebugging()
{
    // The run comes before the interpreter check, so even a refused request goes through guiRun;
    // the main window is rebuilt at the end in either case.
    guiRun(0);
    if (config.Cpu == 0) {
        platformMessageBox("", _("Nah, you have to be in\nInterpreter Mode to debug"));
    } else if (rdbgSetupDlgProc(guiMainWindow) != 0) {
        rdbgServerDlgProc(guiMainWindow);
    }
    restoreMainWindow();
}

// The window goes before the change and is created again after it, so that its title and menu are
// built anew. guiWindowSwitching makes guiMainWindowDestroyed return early; without it, destroying
// the window would shut the system down and end the program.
static void changeLanguage(int index)
{
    guiWindowSwitching = 1;
    guiDestroyMainWindow();
    guiChangeLanguage(guiLangList[index]);
    guiCreateMainWindow(GuiShowNormal);
}

void guiMainCommand(int id)
{
    switch (id) {
    case IdOpenElf: guiOpenElfCommand(); break;
    case IdMemoryDump: dbgMemoryDlgProc(guiMainWindow); break;
    case IdExit:
        guiSystemShutdown();
        exit(0);
    case IdExecute: guiExecuteCommand(); break;
    case IdReset: guiResetCommand(); break;
    case IdAbout: guiAboutDialog(guiMainWindow); break;
    case IdConfigure: guiConfigureCommand(); break;
    case IdCpu: guiCpuDialog(guiMainWindow); break;
    case IdGraphics: pluginConfigureGS(); break;
    case IdControllers: pluginConfigurePads(); break;
    case IdLogging: guiLoggingDialog(guiMainWindow); break;
    case IdSound: pluginConfigureSPU2(); break;
    case IdCdvdrom: pluginConfigureCDVD(); break;
    case IdArguments: guiArgumentsDialog(guiMainWindow); break;
    case IdRunCd: guiRunCdCommand(); break;
    case IdDebugger:
        guiRun(0);
        dbgDebuggerDlgProc(guiMainWindow);
        restoreMainWindow();
        break;
    case IdRemoteDebugging: remoteDebugging(); break;
    default:
        // The upper bound keeps the index inside the filled part of guiLangList: with three
        // languages, 50000 to 50002 are accepted and 50003 does nothing.
        if (id >= IdLanguageFirst && id < IdLanguageFirst + guiLangCount)
            changeLanguage(id - IdLanguageFirst);
        break;
    }
}
