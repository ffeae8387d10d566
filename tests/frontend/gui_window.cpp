// The real main window under a display (the ctest run wraps this program in
// xvfb-run; without a display every test is skipped).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "core/ee_machine.h"
#include "frontend/config_dialog.h"
#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "platform/intl.h"
#include "tests/frontend/ui_fixture.h"
#include "tests/frontend/window_fixture.h"

namespace {

// Drives the real GTK main window and its dialogs, then reads the result back from widgets,
// configuration and run state. A test creates the window, sends a menu command through pick and
// checks what is left once the command has run. Commands that open a dialog or boot a program keep
// control until they end, so whatever must act meanwhile is prepared first: an idle or timer
// callback that searches the top-level windows, or a key script in the environment that the test
// pads play. Those callbacks keep their progress in a struct on the test's stack and remove
// themselves once done.
class MainWindow : public MainWindowFixture {
protected:
    // Two languages give the Language menu the items 50000 and 50001. Only slot 1 is written here;
    // slot 0 is left as it was.
    void beforeStart() override
    {
        strcpy(guiLangList[1], "de");
        guiLangCount = 2;
    }

    // The environment belongs to the process, so a value set by one test would otherwise still be
    // there for the next.
    void afterClose() override { unsetenv("VORNA_TEST_GS_WINDOW_INFO"); }

    // A command as the user picks it, run from the loop as a click would.
    static void pick(int id)
    {
        // A failed ASSERT leaves only this function, not the test that called it, which is why the
        // id is printed with the failure.
        ASSERT_TRUE(platformActivateMenuItem(guiMainMenu, id)) << id;
        // The command runs inside this pump, so callers can check its effects as soon as pick
        // returns.
        platformPumpEvents();
    }
};

TEST_F(MainWindow, MenusStatusAndTitleReadBackFromTheWidgets)
{
    guiCreateMainWindow(GuiShowNormal);
    ASSERT_NE(guiMainWindow, nullptr);
    settleWindows();
    // The id column also carries structure: -1 stands for a submenu heading or, with empty text, a
    // separator, and -2 for the end of a submenu. File, for example, opens with {"File", -1} and
    // closes with the {"", -2} after Exit.
    const std::vector<std::pair<std::string, int>> expected = {
        {"File", -1},     {"Run CD", 40015},          {"Open ELF File", 40001},   {"", -1},
        {"Exit", 40003},  {"", -2},                   {"Run", -1},                {"Execute", 40004},
        {"Reset", 40005}, {"Arguments", 40014},       {"", -2},                   {"Config", -1},
        {"Configure", 40007}, {"", -1},               {"Graphics", 40009},        {"Controllers", 40010},
        {"Sound", 40012}, {"Cdvdrom", 40013},         {"", -1},                   {"Cpu", 40008},
        {"", -2},         {"Language", -1},           {"English", 50000},         {"German", 50001},
        {"", -2},         {"Debug", -1},              {"Enter Debugger...", 40016}, {"Remote Debugging", 122},
        {"Memory Dump", 40002}, {"Logging", 40011},   {"", -2},                   {"Help", -1},
        {"About...", 40006}, {"", -2},
    };
    std::vector<GuiMenuEntry> menu = platformReadMenu(guiMainMenu);
    // The loop below indexes both lists with one counter, so a different size has to end the test
    // here.
    ASSERT_EQ(menu.size(), expected.size());
    for (size_t i = 0; i < menu.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].text, expected[i].first);
        // The end flag is looked at first, and an end entry's own id is ignored. For other entries
        // the id is compared as read.
        EXPECT_EQ(menu[i].flags & GuiMenuEnd ? -2 : menu[i].id, expected[i].second);
        // Checks both directions: Logging (40011) must be greyed and no other entry may be.
        EXPECT_EQ((menu[i].flags & GuiMenuGreyed) != 0, menu[i].id == 40011);
    }
    EXPECT_TRUE(menu[22].flags & GuiMenuChecked);  // English, the configured language
    EXPECT_FALSE(menu[23].flags & GuiMenuChecked);
    EXPECT_EQ(platformStatusText(guiStatusBar), "VORNA v0.4");
    std::string title = gtk_window_get_title(GTK_WINDOW(guiMainWindow));
    // rfind with position 0 can match only at the very start, so this is a prefix test. The date
    // that follows differs from build to build and is left unchecked.
    EXPECT_EQ(title.rfind("VORNA v0.4 Compile Date - ", 0), 0u) << title;
    EXPECT_EQ(visibleMainWindows(), 1);

    std::string shot = std::string(VORNA_BUILD_DIR) + "/gui-main-window.png";
    EXPECT_TRUE(platformSaveScreenshot(guiMainWindow, shot.c_str()));
}

TEST_F(MainWindow, ACommandFromTheMenuAndTheStatusOfAReset)
{
    guiCreateMainWindow(GuiShowNormal);
    // Both values start as the opposite of what Reset should leave, so the checks cannot pass on
    // old state.
    needsReset = 0;
    bootMode = BootElf;
    pick(40005);
    EXPECT_EQ(needsReset, 1);
    EXPECT_EQ(bootMode, BootReset);
    guiSystemReset();
    EXPECT_EQ(platformStatusText(guiStatusBar), "Ready");
}

// The debugger, once it shows, is closed by its Close button.
gboolean closeTheDebugger(gpointer)
{
    // The list is ours to free, but it holds no references on the windows. Clicking Close may
    // destroy one, so the loop stops right after the click and touches no further window.
    GList *all = gtk_window_list_toplevels();
    bool closed = false;
    for (GList *w = all; w && !closed; w = w->next) {
        const char *title = gtk_window_get_title(GTK_WINDOW(w->data));
        // A window may have no title, and strcmp needs a string. Requiring a mapped window makes
        // the callback wait until the debugger is really on screen.
        if (title && !strcmp(title, "R5900 Debugger") && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            if (GtkWidget *close = findControl(GTK_WIDGET(w->data), 1029)) {
                gtk_button_clicked(GTK_BUTTON(close));
                closed = true;
            }
    }
    g_list_free(all);
    // Until the button has been clicked the idle source stays installed and looks again on the
    // next turn of the loop.
    return closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Whether the GS plugin draws into our window or not, after Esc and after
// the debugging tools there is exactly one main window with its menu and
// status bar.
TEST_F(MainWindow, AlwaysExactlyOneMainWindow)
{
    snprintf(bootFilePath, sizeof bootFilePath, "%s", guestProgram("ee", "gui_hello").c_str());
    for (const char *drawsInOurs : {"1", "0"}) {
        SCOPED_TRACE(drawsInOurs);
        // Set before the window is created and the plugins are initialised again, so that both see
        // this pass's mode.
        setenv("VORNA_TEST_GS_WINDOW_INFO", drawsInOurs, 1);
        guiCreateMainWindow(GuiShowNormal);
        for (int command : {40004, 40016}) {
            SCOPED_TRACE(command);
            // Each item is key:event in hexadecimal. Two empty events let the program run a
            // little, then FF1B:1 is a press of Esc, which ends the run.
            setenv("VORNA_TEST_PAD_KEYS", "0:0,0:0,FF1B:1", 1);
            // The pads start their key script over at every init, so this has to follow the
            // setenv. Without it the second command would find the script used up and no Esc would
            // come.
            pluginResetAll();
            needsReset = 1;
            bootMode = BootElf;
            // Has to be queued before pick, which handles the debugger command in its own event
            // pump.
            if (command == 40016)
                g_idle_add(closeTheDebugger, nullptr);
            pick(command);
            settleWindows();
            EXPECT_EQ(guiRunning, 0);
            EXPECT_EQ(visibleMainWindows(), 1);
            // The widget calls below need a menu, so a null pointer ends the test instead of
            // crashing it.
            ASSERT_NE(guiMainMenu, nullptr);
            EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
            EXPECT_TRUE(gtk_widget_get_visible(guiStatusBar));
            // 34 is the number of rows in the expected table of the first test, end markers and
            // separators included.
            EXPECT_EQ(platformReadMenu(guiMainMenu).size(), 34u);
        }
    }
}

TEST_F(MainWindow, AFailedPluginOpenLeavesOneWindow)
{
    for (const char *drawsInOurs : {"1", "0"}) {
        SCOPED_TRACE(drawsInOurs);
        setenv("VORNA_TEST_GS_WINDOW_INFO", drawsInOurs, 1);
        // Names the one plugin call that is to fail. Run > Execute then stops while opening the
        // plugins, before any guest code has to run.
        setenv("VORNA_TEST_FAIL", "PADopen", 1);
        guiCreateMainWindow(GuiShowNormal);
        pick(40004);
        settleWindows();
        // Removed ahead of the checks, since the ASSERT below can leave the test early and would
        // skip a later clean-up.
        unsetenv("VORNA_TEST_FAIL");
        EXPECT_EQ(messages, std::vector<std::string>{"Error Opening PAD1 Plugin"});
        // The comparison is with the whole list, so a message kept from the first pass would make
        // the second one fail.
        messages.clear();
        EXPECT_EQ(visibleMainWindows(), 1);
        ASSERT_NE(guiMainMenu, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(guiMainMenu));
        EXPECT_TRUE(gtk_widget_get_visible(guiStatusBar));
    }
}

// What driveDialog should look for and do. The action is a plain function pointer, so a lambda
// given here cannot capture anything.
struct DialogScript {
    const char *title;
    bool (*act)(GtkWidget *window); // true when done
    bool done = false;
};

// Runs on each idle turn, looks for a mapped window with the script's title and calls its action.
// The action may return false to be called again later, for instance while the dialog is still
// being drawn. Once it returns true the search stops, as the action may have closed the window,
// and the source removes itself.
gboolean driveDialog(gpointer data)
{
    DialogScript *s = static_cast<DialogScript *>(data);
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w && !s->done; w = w->next) {
        const char *title = gtk_window_get_title(GTK_WINDOW(w->data));
        if (title && !strcmp(title, s->title) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            s->done = s->act(GTK_WIDGET(w->data));
    }
    g_list_free(all);
    return s->done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The dialog as the user sees it: choices made in its widgets are what OK
// stores.
TEST_F(MainWindow, TheConfigurationDialogStoresWhatItsWidgetsShow)
{
    std::string dir = makeTempDir("dialog-plugins");
    // The dialog finds exactly these five files in the folder, two of them GS plugins, which is
    // what makes the combo box positions 0 and 1 below predictable.
    for (const char *name : {"test_gs.so", "test_gs_minimal.so", "test_pad.so", "test_spu2.so", "test_cdvd.so"})
        ASSERT_EQ(symlink(testPlugin(name).c_str(), (dir + "/" + name).c_str()), 0);
    snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s/", dir.c_str());
    // The same pad library serves both pads, because test_pad_b.so has no link in this folder.
    setPlugins("test_gs.so", "test_pad.so", "test_pad.so", "test_spu2.so", "test_cdvd.so");
    guiCreateMainWindow(GuiShowNormal);
    DialogScript script{"Configuration", [](GtkWidget *window) {
                            GtkWidget *gs = findControl(window, 1052);
                            GtkWidget *ok = findControl(window, 1);
                            // Static because the lambda cannot capture. It counts only calls that
                            // found both controls: the first 19 return false and the 20th goes on.
                            static int shown;
                            if (!gs || !ok || ++shown < 20) // let it draw first
                                return false;
                            EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(gs)), 0);
                            gtk_combo_box_set_active(GTK_COMBO_BOX(gs), 1); // the minimal GS
                            EXPECT_TRUE(platformSaveScreenshot(window, VORNA_BUILD_DIR "/gui-config-dialog.png"));
                            // This click ends the dialog's loop, so guiConfigDialog returns in the
                            // test only after the callback is through.
                            gtk_button_clicked(GTK_BUTTON(ok));
                            return true;
                        }};
    // Queued first, because guiConfigDialog does not return until the dialog is closed. For the
    // same reason the script on the stack outlives the source that points to it.
    g_idle_add(driveDialog, &script);
    EXPECT_EQ(guiConfigDialog(guiMainWindow), 1);
    EXPECT_TRUE(script.done);
    EXPECT_STREQ(config.GS, "test_gs_minimal.so");
    EXPECT_EQ(needsReset, 1);
}

TEST_F(MainWindow, TheGermanCatalogueTranslatesTheMenus)
{
    setlocale(LC_ALL, "C.UTF-8");
    // Catalogues come from the build tree, so none has to be installed. GTK takes its text as
    // UTF-8, which is why the codeset is bound as well: "öffnen" would not survive an ASCII
    // conversion.
    bindtextdomain("vorna", VORNA_BUILD_DIR "/Langs");
    bind_textdomain_codeset("vorna", "UTF-8");
    guiCreateMainWindow(GuiShowNormal);
    // Kept only to be compared. Switching the language builds a new main window, so this pointer
    // must not be used as a widget afterwards.
    GtkWidget *english = guiMainWindow;
    pick(50001); // Language > German
    EXPECT_STREQ(config.Lang, "de");
    EXPECT_NE(guiMainWindow, english);
    EXPECT_EQ(visibleMainWindows(), 1);
    // Read again through guiMainMenu, since the entries belong to the new window. The positions
    // are those of the English table: 23 is German, 31 is Help.
    std::vector<GuiMenuEntry> menu = platformReadMenu(guiMainMenu);
    EXPECT_TRUE(menu[23].flags & GuiMenuChecked);
    ASSERT_EQ(menu.size(), 34u);
    EXPECT_EQ(menu[0].text, "Datei");
    EXPECT_EQ(menu[2].text, "ELF-Datei öffnen");
    EXPECT_EQ(menu[23].text, "Deutsch");
    EXPECT_EQ(menu[31].text, "Hilfe");
    std::string title = gtk_window_get_title(GTK_WINDOW(guiMainWindow));
    EXPECT_EQ(title.rfind("VORNA v0.4 Erstellt am - ", 0), 0u) << title;
    std::string shot = std::string(VORNA_BUILD_DIR) + "/gui-main-window-de.png";
    settleWindows();
    EXPECT_TRUE(platformSaveScreenshot(guiMainWindow, shot.c_str()));
    // The catalogue language and config.Lang are global to the process, and other tests here
    // expect English texts.
    platformSetCatalogueLanguage("");
    snprintf(config.Lang, sizeof config.Lang, "en");
}

// File > Open ELF File through the real file chooser: the program boots and
// its console output arrives; Esc brings the window back.
struct ChooserScript {
    std::string path;
    // Counts the looks that did not find the wanted file selected. The first has 0 % 50 == 0 and
    // asks at once, the next request comes 50 looks later, about a second with the 20 ms timer.
    int ticks = 0;
    bool done = false;
};

gboolean driveChooser(gpointer data)
{
    ChooserScript *s = static_cast<ChooserScript *>(data);
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w; w = w->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data)))
            continue;
        GtkFileChooser *chooser = GTK_FILE_CHOOSER(w->data);
        // Null while nothing is selected, otherwise a copy that has to be freed; g_free accepts
        // both.
        char *name = gtk_file_chooser_get_filename(chooser);
        // Accepting only when the chooser itself reports the path ensures that the dialog returns
        // this file and not an empty or earlier selection.
        if (name && s->path == name) {
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_ACCEPT);
            s->done = true;
        } else if (s->ticks++ % 50 == 0) {
            // The chooser loads folders in the background, and a selection
            // made while its first folder is still loading can be dropped:
            // ask again until it shows.
            gtk_file_chooser_set_filename(chooser, s->path.c_str());
        }
        g_free(name);
    }
    g_list_free(all);
    return s->done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(MainWindow, OpenElfFromTheFileMenuBootsTheProgram)
{
    platformSetChooserHook(nullptr, nullptr); // the real chooser this time
    guiCreateMainWindow(GuiShowNormal);
    setenv("VORNA_TEST_PAD_KEYS", "0:0,0:0,0:0,FF1B:1", 1);
    pluginResetAll();
    ChooserScript script;
    script.path = guestProgram("ee", "gui_hello");
    g_timeout_add(20, driveChooser, &script);

    // The console is the process's standard output: catch it in a file.
    platformSetConsoleHook(nullptr, nullptr);
    std::string out = makeTempDir("stdout") + "/stdout.txt";
    // Text already buffered belongs to the real output. Unflushed, it would end up in the file.
    fflush(stdout);
    // Keeps a second descriptor for the real output, the only way back once descriptor 1 has been
    // replaced.
    int saved = dup(1);
    int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, 1);
    // Descriptor 1 keeps the file open by itself from here on.
    close(file);
    // Chooser, boot, run and Esc all happen within this call. Anything the test framework prints
    // meanwhile goes to the file too.
    pick(40001);
    // Must come before descriptor 1 is restored, or the guest's last buffered lines would miss the
    // file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);

    EXPECT_TRUE(script.done);
    EXPECT_EQ(std::string(bootFilePath), script.path);
    std::ifstream in(out);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("hello from the guest\n"), std::string::npos) << printed;
    EXPECT_EQ(visibleMainWindows(), 1);
}

// Both choosers open in the working directory, where the stored relative
// folders (Plugins\, Bios\) and a typed relative name are resolved.
struct ChooserStart {
    int ticks = 0;
    bool seen = false;
    std::string folder;
};

// Polls for a visible chooser, notes its folder and cancels it, which lets the blocked test go on.
// An empty folder is accepted only after 100 looks, about two seconds at 20 ms, so a chooser that
// never settles ends in a failed comparison rather than a hang.
gboolean noteChooserStart(gpointer data)
{
    ChooserStart *s = static_cast<ChooserStart *>(data);
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w && !s->seen; w = w->next) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data)))
            continue;
        // The chooser settles its folder in the background: look a while.
        char *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(w->data));
        // The folder may still be null, which std::string cannot take. The returned text is a copy
        // and is freed right after.
        s->folder = folder ? folder : "";
        g_free(folder);
        if (s->folder.empty() && s->ticks++ < 100)
            continue;
        s->seen = true;
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    }
    g_list_free(all);
    return s->seen ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(MainWindow, FileAndFolderChoosersStartInTheWorkingDirectory)
{
    platformSetChooserHook(nullptr, nullptr);
    char *cwd = g_get_current_dir();
    const std::string here = cwd;
    g_free(cwd);
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        // A new record for each pass. The chooser call returns only after the callback has
        // cancelled it, so the timer does not outlive the record.
        ChooserStart start;
        g_timeout_add(20, noteChooserStart, &start);
        std::string out;
        const bool chosen = folder ? platformChooseFolder(nullptr, "Select Plugins Directory", &out)
                                   : platformChooseFile(nullptr, "Open ELF File", "PS2 ELF Files", &out);
        EXPECT_FALSE(chosen);
        EXPECT_TRUE(start.seen);
        EXPECT_EQ(start.folder, here);
    }
}

} // namespace
