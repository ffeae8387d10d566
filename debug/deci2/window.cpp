// The remote-debugging windows: the set-up dialog (port and the address to
// listen on) and the server window with its log, the two CPUs' pc and
// cycles, the break address and cycle edits and the target radios. What
// the worker threads show reaches the widgets only through g_idle_add.
#include <gtk/gtk.h>
#include <libintl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "debug/deci2/server.h"
#include "debug/deci2/text.h"
#include "debug/deci2/window.h"
#include "debug/debug_windows.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "platform/gui.h"
#include "platform/output.h"

// Runs the two modal dialogs of a remote-debugging session. The set-up form fills rdbgPort and
// rdbgAddress, which rdbgServerDlgProc later hands to rdbgStartServer. That function builds the
// window, installs the hooks, starts the server and pumps GTK until a handler raises the ended
// flag; it then stops the threads before it frees the window. The hooks may be called on worker
// threads, so each copies its data into a Post that runPost consumes in the main loop. User input
// goes the other way, through onEdit and onRadio into the shared break and target variables.
#define _(text) dgettext("vorna", text)

char rdbgAddress[64] = "127.0.0.1";

// --- set-up dialog ------------------------------------------------------------

void rdbgSetupBuild(GuiForm *dialog)
{
    char port[16];
    snprintf(port, sizeof port, "%d", (int)rdbgPort);
    dialog->title = _("Remote Debugging");
    dialog->command = rdbgSetupCommand;
    guiFormAdd(dialog, -1, GuiLabel, 0, _("Accept connections on TCP/IP port:"));
    // Five characters hold the largest port, 65535, and match the length limit in rdbgParsePort.
    guiFormAdd(dialog, RDBG_ID_PORT, GuiEdit, 0, port)->maxLength = 5;
    guiFormAdd(dialog, -1, GuiLabel, 1, _("Listen on address:"));
    // One less than the array, so the text and its terminator fit rdbgAddress without being cut.
    guiFormAdd(dialog, RDBG_ID_ADDRESS, GuiEdit, 1, rdbgAddress)->maxLength = sizeof rdbgAddress - 1;
    guiFormAdd(dialog, RDBG_ID_DEBUG_BIOS, GuiCheck, 2, _("Debug Bios"))->enabled = config.HleBios == 0;
    guiFormAdd(dialog, 1, GuiButton, 3, _("OK"));
    guiFormAdd(dialog, 2, GuiButton, 3, _("Cancel"));
}

// Goes digit by digit, so signs, blanks and hexadecimal prefixes are refused. Leading zeros pass:
// "00080" gives 80, while "0" and "65536" fail the range test.
bool rdbgParsePort(const std::string &text, u32 *port)
{
    // The length cap also bounds the sum: five digits give at most 99999, so value cannot
    // overflow.
    if (text.empty() || text.size() > 5) return false;
    u32 value = 0;
    for (char c : text) {
        if (!isdigit((unsigned char)c)) return false;
        value = value * 10 + (u32)(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

// Ids 1 and 2 are the OK and Cancel buttons added in rdbgSetupBuild; other ids are ignored.
// rdbgParsePort writes straight into rdbgPort, so the new port is in place before the address is
// read.
void rdbgSetupCommand(GuiForm *dialog, int id)
{
    if (id == 2) {
        guiFormEnd(dialog, 0);
        return;
    }
    if (id != 1) return;
    // A port that is not one stays in its edit for the user to mend.
    if (!rdbgParsePort(guiFormControl(dialog, RDBG_ID_PORT)->text, &rdbgPort)) {
        platformMessageBox("", _("The port must be a number from 1 to 65535"));
        return;
    }
    std::string address = guiFormControl(dialog, RDBG_ID_ADDRESS)->text;
    // last is the index of the final character kept, hence the + 1 in the length: for " ab " first
    // is 1, last is 2 and two characters remain. An edit holding only blanks gives npos and falls
    // back to the loopback address.
    size_t first = address.find_first_not_of(" \t"), last = address.find_last_not_of(" \t");
    address = first == std::string::npos ? "127.0.0.1" : address.substr(first, last - first + 1);
    snprintf(rdbgAddress, sizeof rdbgAddress, "%s", address.c_str());
    guiFormEnd(dialog, guiFormControl(dialog, RDBG_ID_DEBUG_BIOS)->checked ? 2 : 1);
}

int rdbgSetupDlgProc(GtkWidget *owner)
{
    GuiForm dialog{};
    rdbgSetupBuild(&dialog);
    return guiFormRun(&dialog, owner);
}

// --- the edits' logic -----------------------------------------------------------

bool rdbgBreakAtEdited(const std::string &text, std::string *rewrite)
{
    std::string head = text.substr(0, 8);
    // strtoul stops at the first character that is not a hexadecimal digit, and the value up to
    // there is stored before the check: "80G1" stores 0x80 and asks for the edit to show
    // "00000080". Empty text stores 0 and asks for no rewrite, so the user can clear the edit and
    // type anew.
    rdbgBreakAt.store((u32)strtoul(head.c_str(), nullptr, 16));
    for (char c : head) {
        if (!isxdigit((unsigned char)c)) {
            char shown[16];
            snprintf(shown, sizeof shown, "%08X", rdbgBreakAt.load());
            *rewrite = shown;
            return true;
        }
    }
    return false;
}

void rdbgBreakAfterEdited(const std::string &text)
{
    // Ten digits reach 9999999999, more than 32 bits hold, so the sum is kept in 64 bits and
    // capped afterwards: "5000000000" stores 0xFFFFFFFF. Text without a leading digit gives 0.
    u64 value = 0;
    for (size_t i = 0; i < text.size() && i < 10 && isdigit((unsigned char)text[i]); i++) value = value * 10 + (u32)(text[i] - '0');
    rdbgBreakAfter.store(value > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)value);
}

// --- server window ----------------------------------------------------------------

namespace {

// State of the one open server window, allocated by rdbgServerDlgProc and freed by
// closeServerWindow.
struct ServerWindow {
    GtkWidget *window;
    GtkListStore *log;
    // Filled by add; the keys are the ids the widgets also carry as "vorna-id".
    std::map<int, GtkWidget *> controls;
    // Set by the Exit button and the close box, polled by the loop in rdbgServerDlgProc.
    bool ended;
    bool rewriting; // an edit being rewritten does not count as typed
};

// Null while no window is open. Posts may still be queued at such a time, so runPost and control
// test it; the signal handlers use it untested, because their widgets live only while it is set.
ServerWindow *serverWindow = nullptr;

// Gives null both without a window and for an unknown id. In the first case the empty iterator is
// not compared, since the return line tests serverWindow first.
GtkWidget *control(int id)
{
    auto it = serverWindow ? serverWindow->controls.find(id) : std::map<int, GtkWidget *>::iterator();
    return serverWindow && it != serverWindow->controls.end() ? it->second : nullptr;
}

void setEntry(int id, const char *text)
{
    GtkWidget *w = control(id);
    if (!w) return;
    // gtk_entry_set_text emits "changed" before it returns, so the flag must be up around the
    // call. Without it onEdit would take the program's own text for typing and store it as a break
    // value.
    serverWindow->rewriting = true;
    gtk_entry_set_text(GTK_ENTRY(w), text);
    serverWindow->rewriting = false;
}

// The list shows text as sent, with bytes a label cannot show replaced.
void addLogLine(const char *line)
{
    // The test goes by bytes, so what remains is plain ASCII and therefore the valid UTF-8 that
    // GTK needs: a tab becomes one '?', a two-byte character becomes two.
    std::string shown(line);
    for (char &c : shown)
        if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7E) c = '?';
    GtkTreeIter row;
    gtk_list_store_append(serverWindow->log, &row);
    // The store keeps its own copy of the string; -1 ends the list of columns.
    gtk_list_store_set(serverWindow->log, &row, 0, shown.c_str(), -1);
}

void showStatus(const RdbgStatus &s)
{
    setEntry(RDBG_ID_EE_PC, s.eePc);
    setEntry(RDBG_ID_IOP_PC, s.iopPc);
    setEntry(RDBG_ID_EE_CYCLE, s.eeCycle);
    setEntry(RDBG_ID_IOP_CYCLE, s.iopCycle);
}

// Work handed from a worker thread to the GUI thread.
struct Post {
    enum { Log, Status, BreakAfterCleared } kind;
    std::string line;
    RdbgStatus status;
};

// Owns the Post and frees it even when the window has gone. G_SOURCE_REMOVE makes it run once for
// each post.
gboolean runPost(gpointer data)
{
    Post *p = static_cast<Post *>(data);
    if (serverWindow) {
        if (p->kind == Post::Log) addLogLine(p->line.c_str());
        else if (p->kind == Post::Status) showStatus(p->status);
        else setEntry(RDBG_ID_BREAK_AFTER, "0");
    }
    delete p;
    return G_SOURCE_REMOVE;
}

// The log of the set-up (on the GUI thread) goes straight in; the threads'
// lines wait for the GUI thread.
void postLog(const char *line, void *)
{
    // The text is copied into the Post, because the caller's buffer need not outlive this call
    // while the post waits.
    Post *p = new Post{Post::Log, line, {}};
    g_idle_add(runPost, p);
}
// Dereferencing takes a snapshot, so the caller's status may change before the post is shown.
void postStatus(const RdbgStatus *status, void *) { g_idle_add(runPost, new Post{Post::Status, "", *status}); }
void postBreakAfterCleared(void *) { g_idle_add(runPost, new Post{Post::BreakAfterCleared, "", {}}); }

void onButton(GtkButton *button, gpointer)
{
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vorna-id"));
    // Only raises the flag. Tearing the window down here would destroy the button inside its own
    // signal.
    if (id == 1) serverWindow->ended = true;
    else if (id == RDBG_ID_CLEAR) gtk_list_store_clear(serverWindow->log);
}

gboolean onDelete(GtkWidget *, GdkEvent *, gpointer)
{
    serverWindow->ended = true;
    // TRUE keeps GTK from destroying the window by itself; closeServerWindow does that once the
    // threads are joined.
    return TRUE;
}

void onEdit(GtkEditable *editable, gpointer)
{
    if (serverWindow->rewriting) return;
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(editable), "vorna-id"));
    std::string text = gtk_entry_get_text(GTK_ENTRY(editable));
    if (id == RDBG_ID_BREAK_AFTER) {
        rdbgBreakAfterEdited(text);
        return;
    }
    std::string rewrite;
    if (rdbgBreakAtEdited(text, &rewrite)) {
        // Rewritten once the edit's own signal is over.
        g_idle_add(
            [](gpointer data) -> gboolean {
                std::string *shown = static_cast<std::string *>(data);
                // The control is looked up again by id, so if the window has closed in the
                // meantime nothing is written and the string is still freed.
                setEntry(RDBG_ID_BREAK_AT, shown->c_str());
                delete shown;
                return G_SOURCE_REMOVE;
            },
            new std::string(rewrite));
    }
}

// The break-cycle edit takes digits only.
void onDigitsOnly(GtkEditable *editable, const gchar *text, gint length, gint *, gpointer)
{
    // GTK passes a negative length for zero-terminated text.
    size_t n = length < 0 ? strlen(text) : (size_t)length;
    for (size_t i = 0; i < n; i++)
        if (!isdigit((unsigned char)text[i])) {
            // This handler runs before the entry's own insertion, and stopping the signal drops
            // the whole text: pasting "12a" inserts nothing. Text set by setEntry passes through
            // here too.
            g_signal_stop_emission_by_name(editable, "insert-text");
            return;
        }
}

void onRadio(GtkToggleButton *radio, gpointer)
{
    // A switch toggles both radios of the group; skipping the one being turned off makes the
    // notice appear once.
    if (!gtk_toggle_button_get_active(radio) || serverWindow->rewriting) return;
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(radio), "vorna-id"));
    rdbgTarget = id == RDBG_ID_DEBUG_IOP;
    if (rdbgTarget == 0)
        platformMessageBox(_("Notice on debugging EE"), _("In debugger:\nPut EE in stop state\nand IOP in run state"));
    else
        platformMessageBox(_("Notice on debugging IOP"), _("In debugger:\nPut IOP in stop state\nand EE in run state"));
}

// serverWindow must exist before the first call. The id goes on the widget for the signal handlers
// and into the map for control.
GtkWidget *add(int id, GtkWidget *w)
{
    g_object_set_data(G_OBJECT(w), "vorna-id", GINT_TO_POINTER(id));
    serverWindow->controls[id] = w;
    return w;
}

GtkWidget *readOnlyEntry(int id)
{
    GtkWidget *e = add(id, gtk_entry_new());
    gtk_editable_set_editable(GTK_EDITABLE(e), FALSE);
    gtk_entry_set_width_chars(GTK_ENTRY(e), 10);
    return e;
}

GtkWidget *labelled(GtkWidget *box, const char *text, GtkWidget *w)
{
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(text), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    return w;
}

void buildServerWindow(GtkWidget *owner)
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    serverWindow->window = window;
    gtk_window_set_title(GTK_WINDOW(window), _("Remote Debugging"));
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    if (owner) gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner));
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 420);
    gtk_container_set_border_width(GTK_CONTAINER(window), 8);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), nullptr);
    GtkWidget *rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_add(GTK_CONTAINER(window), rows);

    serverWindow->log = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget *list = add(RDBG_ID_LOG, gtk_tree_view_new_with_model(GTK_TREE_MODEL(serverWindow->log)));
    // The view holds its own reference, so after this the store lives exactly as long as the list
    // widget keeps it, and serverWindow->log is a borrowed pointer.
    g_object_unref(serverWindow->log);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
    GtkTreeViewColumn *column =
        gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr);
    // Wider than the 640-pixel window, so long lines are reached by scrolling sideways.
    gtk_tree_view_column_set_min_width(column, 1700);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scroll), list);
    gtk_box_pack_start(GTK_BOX(rows), scroll, TRUE, TRUE, 0);

    GtkWidget *pcs = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(rows), pcs, FALSE, FALSE, 0);
    labelled(pcs, _("EE pc address:"), readOnlyEntry(RDBG_ID_EE_PC));
    labelled(pcs, _("IOP pc address:"), readOnlyEntry(RDBG_ID_IOP_PC));
    labelled(pcs, _("EE cycle:"), readOnlyEntry(RDBG_ID_EE_CYCLE));
    labelled(pcs, _("IOP cycle:"), readOnlyEntry(RDBG_ID_IOP_CYCLE));

    GtkWidget *breaks = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(rows), breaks, FALSE, FALSE, 0);
    GtkWidget *at = labelled(breaks, _("Break at (hex addr):"), add(RDBG_ID_BREAK_AT, gtk_entry_new()));
    // Eight hexadecimal digits cover a 32-bit address and match what rdbgBreakAtEdited reads.
    gtk_entry_set_max_length(GTK_ENTRY(at), 8);
    GtkWidget *after = labelled(breaks, _("Break after (cycles):"), add(RDBG_ID_BREAK_AFTER, gtk_entry_new()));
    gtk_entry_set_max_length(GTK_ENTRY(after), 10);
    // The purpose is only a hint to input methods; the handler connected next does the refusing.
    gtk_entry_set_input_purpose(GTK_ENTRY(after), GTK_INPUT_PURPOSE_DIGITS);
    g_signal_connect(after, "insert-text", G_CALLBACK(onDigitsOnly), nullptr);

    GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(rows), buttons, FALSE, FALSE, 0);
    GtkWidget *ee = add(RDBG_ID_DEBUG_EE, gtk_radio_button_new_with_label(nullptr, _("Debug EE")));
    GtkWidget *iop =
        add(RDBG_ID_DEBUG_IOP, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(ee), _("Debug IOP")));
    // Greyed out, so the user cannot pick it, though fillControls still activates it when
    // rdbgTarget is nonzero.
    gtk_widget_set_sensitive(iop, FALSE);
    gtk_box_pack_start(GTK_BOX(buttons), ee, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), iop, FALSE, FALSE, 0);
    GtkWidget *exitButton = add(1, gtk_button_new_with_mnemonic(platformMnemonic(_("E&xit")).c_str()));
    GtkWidget *clear = add(RDBG_ID_CLEAR, gtk_button_new_with_mnemonic(platformMnemonic(_("&Clear")).c_str()));
    gtk_box_pack_end(GTK_BOX(buttons), exitButton, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(buttons), clear, FALSE, FALSE, 0);
    for (GtkWidget *b : {exitButton, clear}) g_signal_connect(b, "clicked", G_CALLBACK(onButton), nullptr);
}

// The fields as they stand when the server starts.
void fillControls()
{
    RdbgStatus status;
    // Read before rdbgStartThreads, while no run thread is stepping the machine.
    rdbgFillStatus(&status);
    showStatus(status);
    char text[16];
    snprintf(text, sizeof text, "%08X", rdbgBreakAt.load());
    setEntry(RDBG_ID_BREAK_AT, text);
    snprintf(text, sizeof text, "%u", rdbgBreakAfter.load());
    setEntry(RDBG_ID_BREAK_AFTER, text);
    serverWindow->rewriting = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control(rdbgTarget ? RDBG_ID_DEBUG_IOP : RDBG_ID_DEBUG_EE)), TRUE);
    serverWindow->rewriting = false;
    // Connected only after the first values are in, so filling the fields neither stores a break
    // value nor brings up the target notice.
    for (int id : {RDBG_ID_BREAK_AT, RDBG_ID_BREAK_AFTER}) g_signal_connect(control(id), "changed", G_CALLBACK(onEdit), nullptr);
    for (int id : {RDBG_ID_DEBUG_EE, RDBG_ID_DEBUG_IOP}) g_signal_connect(control(id), "toggled", G_CALLBACK(onRadio), nullptr);
}

void closeServerWindow()
{
    // The hooks go first, so that no further post is aimed at this window. The struct is deleted
    // after the widgets, because their handlers reach into it.
    rdbgSetServerHooks({});
    gtk_widget_destroy(serverWindow->window);
    delete serverWindow;
    serverWindow = nullptr;
}

} // namespace

// Returns -1 without a GUI or when a window is already open, 0 when the server or its threads
// could not start, and 1 after a finished session. The hooks are set before rdbgStartServer so
// that lines logged during start-up reach the list.
int rdbgServerDlgProc(GtkWidget *owner)
{
    if (!platformGuiAvailable() || serverWindow) return -1;
    serverWindow = new ServerWindow{};
    buildServerWindow(owner);
    rdbgSetServerHooks({postLog, postStatus, postBreakAfterCleared, nullptr});
    gtk_widget_show_all(serverWindow->window);
    if (!rdbgStartServer(rdbgAddress, rdbgPort)) {
        closeServerWindow();
        pluginCloseAll();
        return 0;
    }
    fillControls();
    if (!rdbgStartThreads()) {
        platformMessageBox("", _("Could not create threads or event"));
        rdbgStopServer();
        closeServerWindow();
        pluginCloseAll();
        return 0;
    }
    while (!serverWindow->ended) gtk_main_iteration();
    // The workers are joined here, so they can add nothing more while the loop below empties the
    // queue.
    rdbgStopServer();
    // What the threads posted before they ended still lands in the log.
    while (gtk_events_pending()) gtk_main_iteration();
    closeServerWindow();
    pluginCloseAll();
    return 1;
}
