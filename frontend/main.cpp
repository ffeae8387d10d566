// Program entry: catalogue, configuration, languages, console, system
// initialisation, the main window and its message loop.
#include <libintl.h>

#include <clocale>
#include <cstring>

#include "frontend/config.h"
#include "frontend/config_dialog.h"
#include "frontend/console.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "platform/gui.h"

int main()
{
    guiMainWindow = guiMainMenu = guiStatusBar = nullptr;

    // glibc ignores LANGUAGE under the "C" locale.
    const char *locale = setlocale(LC_ALL, "");
    if (!locale || !strcmp(locale, "C") || !strcmp(locale, "POSIX"))
        setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("vorna", "Langs/");
    bind_textdomain_codeset("vorna", "UTF-8");
    textdomain("vorna");

    // Everything after this point is windows; without a display there is
    // nothing to show them on.
    if (!platformGuiAvailable()) {
        guiMsgPrintf("%s", gettext("Cannot open the display"));
        return 1;
    }

    if (cfgLoad() == -1) {
        cfgFirstRun();
        guiConfigDialog(nullptr);
        return 0;
    }
    if (!config.Lang[0])
        strcpy(config.Lang, "en");
    guiBuildLangList("Langs/");

    if (config.PsxOut)
        conOpen();
    if (guiSystemInit() == -1)
        return 1;
    guiCreateMainWindow(GuiShowNormal);
    guiMessageLoop();
}
