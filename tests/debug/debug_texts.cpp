// The debugging tools' windows in German: every form's title and a text of
// each kind of control come from the catalogue (built into <build>/Langs).
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <string>
#include <vector>

#include "debug/deci2/window.h"
#include "debug/debugger.h"
#include "platform/intl.h"

namespace {

// Builds each debugger form while the German catalogue is selected and compares its title and a
// few control texts with the expected ones, then builds one again after the language is reset and
// expects English.
bool hasText(GuiForm *form, const char *text)
{
    for (const GuiControl &c : form->controls)
        if (c.text == text)
            return true;
    return false;
}

TEST(DebugTexts, TheDebuggerWindowsAndTheirDialogsSpeakGerman)
{
    setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("vorna", VORNA_BUILD_DIR "/Langs");
    // gettext converts its results to the codeset named here. The expected strings below are UTF-8
    // literals compared byte for byte, so umlauts would fail under another codeset.
    bind_textdomain_codeset("vorna", "UTF-8");
    platformSetCatalogueLanguage("de");
    const struct {
        void (*build)(GuiForm *);
        const char *title;
        std::vector<const char *> texts;
    } forms[] = {
        {dbgDebuggerBuild, "R5900-Debugger", {"Los", "Schritt", "Haltepunkte löschen", "Speicher anzeigen", "Schließen"}},
        {dbgBpExecBuild, "Haltepunkt bei Ausführung", {"Adresse des Haltepunkts:", "Abbrechen"}},
        {dbgBpCountBuild, "Haltepunkt bei Zyklus", {"Zyklus des Haltepunkts:"}},
        {dbgJumpBuild, "Zu einer Adresse springen", {"Neue PC-Adresse:"}},
        {dbgDumpCodeBuild, "Code ausgeben", {"PC-Startadresse:", "Dateiname:"}},
        {dbgMemoryBuild, "Speicher", {"Adresse:", "Schließen"}},
        {dbgRegisterSheetBuild, "Debugger", {"Akkumulator", "Statusflag", "TPC-Register"}},
        {rdbgSetupBuild, "Fern-Debugging", {"Verbindungen annehmen auf TCP/IP-Port:", "BIOS debuggen", "Abbrechen"}},
    };
    for (const auto &f : forms) {
        // A new form for each builder, so a control left by the previous window cannot satisfy
        // hasText.
        GuiForm form{};
        f.build(&form);
        EXPECT_EQ(form.title, f.title);
        for (const char *text : f.texts)
            EXPECT_TRUE(hasText(&form, text)) << f.title << ": " << text;
    }
    platformSetCatalogueLanguage("");
    // Texts are looked up while a form is being built, so the language change shows in a form
    // built after it.
    GuiForm english{};
    dbgDebuggerBuild(&english);
    EXPECT_EQ(english.title, "R5900 Debugger");
    EXPECT_TRUE(hasText(&english, "Go"));
}

} // namespace
