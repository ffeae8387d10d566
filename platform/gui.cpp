/*
 * Puts up the program's GTK main window, its forms and its file choosers, and turns GTK signals
 * into plain callbacks. Main window handles are tracked while they exist, and menu commands are
 * queued to run from the event loop. A form is a list of control records. Building it makes a
 * widget for each placed record, user input is copied from widgets to records before a command
 * runs, and a refresh copies the records back. A form run as a dialog spins the event loop until
 * it is marked ended, while an opened one stays up until it is closed. Hooks can answer forms and
 * choosers in place of the screen.
 */
#include "platform/gui.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <cmath>
#include <cstring>
#include <set>

static int guiState = -1; // -1 not tried yet, 0 no display, 1 up

// Tries the display once and keeps the answer, so a failed first try is not repeated. Functions
// that create windows or dialogs call this first, which is what gets GTK initialised.
bool platformGuiAvailable()
{
    if (guiState < 0) {
        // The backend choice and the locale switch only take effect when made before
        // gtk_init_check, so these calls have to stay in this order.
        gdk_set_allowed_backends("x11");
        gtk_disable_setlocale(); // the program chose its locale for the catalogue
        guiState = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return guiState == 1;
}

// Turns '&' mnemonics into GTK's '_' form one character at a time. A literal '_' is doubled so
// that GTK shows it, and "&&" becomes one plain '&'. For example, "E&xit && a_b" gives "E_xit &
// a__b". Null gives an empty string.
std::string platformMnemonic(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == '_')
            out += "__";
        else if (*p == '&' && p[1] == '&')
            out += '&', p++;
        else if (*p == '&')
            out += '_';
        else
            out += *p;
    }
    return out;
}

// The text as shown: GTK's mnemonic marks taken out.
static std::string plainLabel(const char *label)
{
    std::string out;
    for (const char *p = label ? label : ""; *p; p++) {
        // A doubled mark stands for one shown underscore, and the extra p++ skips its second half:
        // "E_xit a__b" gives "Exit a_b".
        if (*p == '_' && p[1] == '_')
            out += '_', p++;
        else if (*p != '_')
            out += *p;
    }
    return out;
}

// --- the logo -----------------------------------------------------------

static gboolean drawLogo(GtkWidget *area, cairo_t *cr, gpointer)
{
    // The sizes are read at every draw, so the gradient and the text follow the space the widget
    // really got, not the size newLogo asked for.
    int w = gtk_widget_get_allocated_width(area), h = gtk_widget_get_allocated_height(area);
    cairo_pattern_t *fill = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(fill, 0, 0.05, 0.10, 0.30);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.00, 0.02, 0.08);
    cairo_set_source(cr, fill);
    cairo_paint(cr);
    cairo_pattern_destroy(fill);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h / 3.0);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "VORNA", &ext);
    // Cairo places text by its origin on the baseline, not by the corner of its ink. Taking off
    // the bearings centres the visible letters; without that they would sit off centre.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing);
    cairo_set_source_rgb(cr, 0.85, 0.90, 1.0);
    cairo_show_text(cr, "VORNA");
    return FALSE;
}

// The size is a minimum request. The box that holds the logo may give it more room.
static GtkWidget *newLogo(int width, int height)
{
    GtkWidget *area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, width, height);
    g_signal_connect(area, "draw", G_CALLBACK(drawLogo), nullptr);
    return area;
}

// --- main window --------------------------------------------------------

// The window parts this layer made and that still exist: a handle that is
// not one of them (stale, or a test's marker) is left alone.
static std::set<GtkWidget *> liveParts;

// Runs on the widget's "destroy" signal and drops the pointer from the set, so a handle kept by a
// caller stops counting as live from then on.
static void forgetPart(GtkWidget *widget, gpointer)
{
    liveParts.erase(widget);
}

// Insertion and the "destroy" handler belong together: without the handler the set would keep the
// address of a widget that is gone, and isLive would accept it.
static void trackPart(GtkWidget *widget)
{
    liveParts.insert(widget);
    g_signal_connect(widget, "destroy", G_CALLBACK(forgetPart), nullptr);
}

// Looks up the address only and does not dereference it, so any pointer value can be tested,
// including null or one whose widget has been destroyed.
static bool isLive(GtkWidget *widget)
{
    return widget && liveParts.count(widget);
}

// One queued menu command. onMenuActivate allocates it with g_new, and runCommand frees it.
struct PendingCommand {
    GuiCommandHandler handler;
    int id;
};

static gboolean runCommand(gpointer data)
{
    // The command is copied and its block freed before the handler is called, because the handler
    // may run for a long time. G_SOURCE_REMOVE then makes the idle callback run once per
    // activation.
    PendingCommand cmd = *(PendingCommand *)data;
    g_free(data);
    cmd.handler(cmd.id);
    return G_SOURCE_REMOVE;
}

// A command may destroy the window or run the machine for a long time, so
// it runs from the loop after the menu's signal has finished.
static void onMenuActivate(GtkMenuItem *item, gpointer handler)
{
    PendingCommand *cmd = g_new(PendingCommand, 1);
    cmd->handler = (GuiCommandHandler)handler;
    cmd->id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "vorna-id"));
    g_idle_add(runCommand, cmd);
}

// A null handler is allowed and means that nobody wants to hear of the window's end.
static void onWindowDestroy(GtkWidget *window, gpointer handler)
{
    if (handler)
        ((GuiDestroyHandler)handler)(window);
}

// Builds nested menus from a flat list, using a stack of open menus with the bar at the bottom. A
// popup entry pushes its submenu, and an end entry pops it. The entries popup "File", "Open", end,
// popup "Help" put "Open" inside "File" and "Help" on the bar.
static GtkWidget *buildMenuBar(const std::vector<GuiMenuEntry> &menu, GuiCommandHandler onCommand)
{
    GtkWidget *bar = gtk_menu_bar_new();
    std::vector<GtkWidget *> shells{bar};
    for (const GuiMenuEntry &e : menu) {
        if (e.flags & GuiMenuEnd) {
            // The bar itself is not popped, so a surplus end entry is ignored and shells.back()
            // stays valid.
            if (shells.size() > 1)
                shells.pop_back();
            continue;
        }
        GtkWidget *item;
        if (e.flags & GuiMenuSeparator) {
            item = gtk_separator_menu_item_new();
        } else if (e.flags & (GuiMenuCheckable | GuiMenuChecked)) {
            item = gtk_check_menu_item_new_with_mnemonic(platformMnemonic(e.text.c_str()).c_str());
            // Setting a check item active emits "activate". The command handler is connected
            // further down, so building a menu with a checked item does not run its command.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), (e.flags & GuiMenuChecked) != 0);
        } else {
            item = gtk_menu_item_new_with_mnemonic(platformMnemonic(e.text.c_str()).c_str());
        }
        // The id travels with the item: onMenuActivate, readShell and findItem read it back under
        // this key.
        g_object_set_data(G_OBJECT(item), "vorna-id", GINT_TO_POINTER(e.id));
        g_object_set_data(G_OBJECT(item), "vorna-flags", GINT_TO_POINTER(e.flags));
        if (e.flags & GuiMenuGreyed)
            gtk_widget_set_sensitive(item, FALSE);
        gtk_menu_shell_append(GTK_MENU_SHELL(shells.back()), item);
        if (e.flags & GuiMenuPopup) {
            GtkWidget *sub = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
            // Entries that follow go into this submenu until the matching end entry. A popup item
            // gets no command handler, since activating it only opens its menu.
            shells.push_back(sub);
        } else if (!(e.flags & GuiMenuSeparator) && onCommand) {
            g_signal_connect(item, "activate", G_CALLBACK(onMenuActivate), (gpointer)onCommand);
        }
    }
    return bar;
}

// Returns three null handles when there is no display, and the functions that take these handles
// ignore null. The contents are marked visible here but the window is not, so nothing appears
// until platformShowWindow is called.
GuiWindowParts platformCreateWindow(const char *title, int x, int y, int width, int height,
                                    const std::vector<GuiMenuEntry> &menu, GuiCommandHandler onCommand,
                                    GuiDestroyHandler onDestroy)
{
    GuiWindowParts parts = {nullptr, nullptr, nullptr};
    if (!platformGuiAvailable())
        return parts;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkWidget *bar = buildMenuBar(menu, onCommand);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    // The logo asks for two thirds of the height: a 640 by 480 window requests a 640 by 320 logo.
    gtk_box_pack_start(GTK_BOX(box), newLogo(width, height * 2 / 3), TRUE, TRUE, 0);
    GtkWidget *status = gtk_statusbar_new();
    gtk_box_pack_end(GTK_BOX(box), status, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    trackPart(bar);
    trackPart(status);
    trackPart(window);
    // Handlers run in the order they were connected. trackPart came first, so when onDestroy is
    // called the window is already no longer live, and calling platformDestroyWindow on it from
    // there does nothing.
    g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroy), (gpointer)onDestroy);
    parts.window = window;
    parts.menuBar = bar;
    parts.statusBar = status;
    return parts;
}

// Returns FALSE because the handler only listens; the key stays unclaimed for whatever GTK does
// next.
static gboolean onUnclaimedKey(GtkWidget *, GdkEventKey *key, gpointer handler)
{
    reinterpret_cast<GuiKeyHandler>(handler)(key->keyval);
    return FALSE;
}

// Connecting "after" puts the handler behind the window's own key handling. A key taken by a menu
// shortcut or by the focused widget stops the signal earlier and does not get here.
void platformOnUnclaimedKey(GtkWidget *window, GuiKeyHandler onKey)
{
    if (!isLive(window) || !onKey)
        return;
    gtk_widget_add_events(window, GDK_KEY_PRESS_MASK);
    g_signal_connect_after(window, "key-press-event", G_CALLBACK(onUnclaimedKey), (gpointer)onKey);
}

// A second call with the same handle does nothing, because the first one took it out of the live
// set.
void platformDestroyWindow(GtkWidget *window)
{
    if (isLive(window))
        gtk_widget_destroy(window);
}

// Showing uses present, which also raises a window that is already visible and asks for the focus.
void platformShowWindow(GtkWidget *window, int show)
{
    if (!isLive(window))
        return;
    if (show)
        gtk_window_present(GTK_WINDOW(window));
    else
        gtk_widget_hide(window);
}

// Works on tracked handles only: windows made here, and the menu bar and status bar of the main
// window.
void platformShowWidget(GtkWidget *widget, int show)
{
    if (isLive(widget))
        gtk_widget_set_visible(widget, show != 0);
}

// The bar is hidden, not destroyed. It stays live, so platformReadMenu and
// platformActivateMenuItem still work on it.
void platformRemoveMenu(GtkWidget *menuBar)
{
    if (isLive(menuBar))
        gtk_widget_hide(menuBar);
}

// A GTK status bar keeps a stack of messages per context. Clearing the context before the push
// keeps one message there, so old texts neither pile up nor come back. Null shows an empty text.
void platformSetStatusText(GtkWidget *statusBar, const char *text)
{
    if (!isLive(statusBar))
        return;
    GtkStatusbar *sb = GTK_STATUSBAR(statusBar);
    guint part = gtk_statusbar_get_context_id(sb, "first");
    gtk_statusbar_remove_all(sb, part);
    gtk_statusbar_push(sb, part, text ? text : "");
}

// Reads the text from the label on screen instead of from a stored copy, so it reports what the
// user really sees. A handle that is not live gives an empty string.
std::string platformStatusText(GtkWidget *statusBar)
{
    if (!isLive(statusBar))
        return "";
    GtkWidget *area = gtk_statusbar_get_message_area(GTK_STATUSBAR(statusBar));
    std::string text;
    GList *children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList *c = children; c; c = c->next)
        if (GTK_IS_LABEL(c->data)) {
            text = gtk_label_get_text(GTK_LABEL(c->data));
            break;
        }
    // The list is the caller's to free, but the widgets in it still belong to the container.
    g_list_free(children);
    return text;
}

// Walks a built menu and appends entries in the flat form that buildMenuBar takes, calling itself
// for submenus. A "File" menu holding "Open" gives a popup entry, the "Open" entry and an end
// entry. Separators, popups and end entries have the id -1, whatever id they were built with.
static void readShell(GtkWidget *shell, std::vector<GuiMenuEntry> *out)
{
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *c = children; c; c = c->next) {
        GtkWidget *item = GTK_WIDGET(c->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            out->push_back({"", -1, GuiMenuSeparator});
            continue;
        }
        if (!GTK_IS_MENU_ITEM(item))
            continue;
        GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        int flags = 0;
        if (sub)
            flags |= GuiMenuPopup;
        // A check item reads back with one of the two flags according to its present state, not
        // the flags it was built with: an entry made with both, and still active, returns
        // GuiMenuChecked alone.
        if (GTK_IS_CHECK_MENU_ITEM(item))
            flags |= gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) ? GuiMenuChecked : GuiMenuCheckable;
        // This tests the item's own setting. Items inside a greyed submenu are not reported as
        // greyed because of their parent.
        if (!gtk_widget_get_sensitive(item))
            flags |= GuiMenuGreyed;
        int id = sub ? -1 : GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "vorna-id"));
        out->push_back({plainLabel(gtk_menu_item_get_label(GTK_MENU_ITEM(item))), id, flags});
        if (sub) {
            readShell(sub, out);
            out->push_back({"", -1, GuiMenuEnd});
        }
    }
    g_list_free(children);
}

std::vector<GuiMenuEntry> platformReadMenu(GtkWidget *menuBar)
{
    std::vector<GuiMenuEntry> out;
    if (isLive(menuBar))
        readShell(menuBar, &out);
    return out;
}

// Searches depth first and stops at the first match, so with duplicate ids the earlier item in
// menu order wins. An item with a submenu is searched through but is not itself a match.
static GtkWidget *findItem(GtkWidget *shell, int id)
{
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *c = children; c && !found; c = c->next) {
        if (!GTK_IS_MENU_ITEM(c->data) || GTK_IS_SEPARATOR_MENU_ITEM(c->data))
            continue;
        GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(c->data));
        if (sub)
            found = findItem(sub, id);
        else if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c->data), "vorna-id")) == id)
            found = GTK_WIDGET(c->data);
    }
    g_list_free(children);
    return found;
}

// Returns whether the item was found, not whether its command has run. The activation goes through
// onMenuActivate, which queues the command, so the event loop has to turn before its effect can be
// seen.
bool platformActivateMenuItem(GtkWidget *menuBar, int id)
{
    GtkWidget *item = isLive(menuBar) ? findItem(menuBar, id) : nullptr;
    if (!item)
        return false;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return true;
}

// A window has a GdkWindow only once it has been realised, so one that has not been shown yet
// gives false. Failing to read the pixels or to write the PNG gives false as well.
bool platformSaveScreenshot(GtkWidget *window, const char *path)
{
    GdkWindow *gw = isLive(window) ? gtk_widget_get_window(window) : nullptr;
    if (!gw)
        return false;
    GdkPixbuf *pixels =
        gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
    if (!pixels)
        return false;
    bool ok = gdk_pixbuf_save(pixels, path, "png", nullptr, nullptr);
    g_object_unref(pixels);
    return ok;
}

// Handles at most one round of events without waiting, then sleeps for 10 ms, so a caller that
// loops on it does not take a whole processor.
void platformMessageLoopStep()
{
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
}

// Runs until nothing is pending. This includes idle callbacks, so queued menu commands run inside
// this call.
void platformPumpEvents()
{
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}

// --- dialogs ------------------------------------------------------------

GuiControl *guiFormAdd(GuiForm *form, int id, GuiControlKind kind, int row, const char *text)
{
    GuiControl c{};
    c.id = id;
    c.kind = kind;
    c.row = row;
    c.text = text ? text : "";
    // Zero would mean the first item for selected and a greyed control for enabled, so both need a
    // value other than the zeroed default.
    c.selected = -1;
    c.enabled = 1;
    form->controls.push_back(c);
    // Points at the element stored in form->controls, not at the local copy, so the caller can
    // fill in the remaining fields through it.
    return &form->controls.back();
}

// The first control with the id wins. An unknown id gives null.
GuiControl *guiFormControl(GuiForm *form, int id)
{
    for (GuiControl &c : form->controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Only records the result and raises the flag. The window stays up until the loop in guiFormRun
// sees the flag and takes it down.
void guiFormEnd(GuiForm *form, int result)
{
    form->result = result;
    form->ended = 1;
}

// What the user changed goes into the controls before a command reads them.
static void pullForm(GuiForm *form)
{
    for (GuiControl &c : form->controls) {
        // Controls have no widget before the form is built, after it is closed, or when a form
        // hook answers for the form. Their stored values then stand.
        if (!c.widget)
            continue;
        // Checks, combos and edits are the kinds read back. The selected field of a list is left
        // alone, so the highlighted line is the program's choice.
        if (c.kind == GuiCheck)
            c.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c.widget));
        else if (c.kind == GuiCombo)
            c.selected = gtk_combo_box_get_active(GTK_COMBO_BOX(c.widget));
        else if (c.kind == GuiEdit)
            c.text = gtk_entry_get_text(GTK_ENTRY(c.widget));
    }
}

// A list has a fixed number of rows, and only their texts change. With 10 lines and 3 items, rows
// 3 to 9 are blanked so that no old text remains; items beyond the last line are not shown.
static void refreshList(GuiControl &c)
{
    for (int i = 0; i < c.lines; i++) {
        GtkListBoxRow *row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(c.widget), i);
        if (!row)
            break;
        GtkWidget *text = GTK_WIDGET(g_object_get_data(G_OBJECT(row), "vorna-text"));
        gtk_label_set_text(GTK_LABEL(text), i < (int)c.items.size() ? c.items[i].text.c_str() : "");
        if (i == c.selected)
            gtk_list_box_select_row(GTK_LIST_BOX(c.widget), row);
    }
    // A selection outside the visible lines must clear the highlight, or the row selected before
    // would stay marked.
    if (c.selected < 0 || c.selected >= c.lines)
        gtk_list_box_unselect_all(GTK_LIST_BOX(c.widget));
}

// Copies the records into the widgets. The refreshing field is a count and not a flag, so a
// refresh inside another one does not lift the guard that onFormEdited checks.
void guiFormRefresh(GuiForm *form)
{
    // Setting a text raises the widget's own change signals: not the user's.
    form->refreshing++;
    for (GuiControl &c : form->controls) {
        if (!c.widget)
            continue;
        gtk_widget_set_sensitive(c.widget, c.enabled != 0);
        switch (c.kind) {
        case GuiLabel:
            gtk_label_set_text(GTK_LABEL(c.widget), c.text.c_str());
            break;
        case GuiGroup: {
            // The escaping keeps characters such as '&' in a group title from being read as
            // markup, which would make the label fail to parse.
            char *markup = g_markup_printf_escaped("<b>%s</b>", c.text.c_str());
            gtk_label_set_markup(GTK_LABEL(c.widget), markup);
            g_free(markup);
            break;
        }
        case GuiButton:
            gtk_button_set_label(GTK_BUTTON(c.widget), c.text.c_str());
            break;
        case GuiCheck:
            gtk_button_set_label(GTK_BUTTON(c.widget), c.text.c_str());
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.widget), c.checked != 0);
            break;
        case GuiCombo:
            // The items are rebuilt each time, which also clears the choice. The active item
            // therefore has to be set last; -1 leaves nothing chosen.
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c.widget));
            for (const GuiComboItem &item : c.items)
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c.widget), item.text.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(c.widget), c.selected);
            break;
        case GuiEdit:
            // GTK does nothing when the entry already holds this text, so the refresh after each
            // keystroke leaves the cursor where it is unless the program changed the text.
            gtk_entry_set_text(GTK_ENTRY(c.widget), c.text.c_str());
            break;
        case GuiList:
            refreshList(c);
            break;
        case GuiLogo:
        case GuiScroll:
            break;
        }
    }
    form->refreshing--;
}

// The common path for buttons, keys and the close box: read the widgets, run the command, show
// what it changed. A form without a command handler simply ends, with result 1 for id 1 and 0 for
// any other id. An ended form is not refreshed.
static void runFormCommand(GuiForm *form, int id)
{
    pullForm(form);
    if (form->command)
        form->command(form, id);
    else
        guiFormEnd(form, id == 1);
    if (!form->ended)
        guiFormRefresh(form);
}

static void onFormButton(GtkButton *button, gpointer data)
{
    runFormCommand((GuiForm *)data, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vorna-id")));
}

// The close box counts as command 2. TRUE stops GTK from destroying the window itself, so a
// command handler can decline to end the form, and form->window stays valid until unbuildForm.
static gboolean onFormDelete(GtkWidget *, GdkEvent *, gpointer data)
{
    runFormCommand((GuiForm *)data, 2);
    return TRUE; // the run below destroys it
}

// The bar's slider rests in the middle of a short range; a drag moves it
// (and the view by a line per step) until the button is let go.
enum { ScrollRest = 200, ScrollPageSize = 20 };

// Calls the scroll handler once per step but refreshes the widgets once at the end. A count of
// zero or less does nothing, so callers can pass a difference without testing it.
static void sendScroll(GuiForm *form, int id, int code, int times)
{
    if (!form->scroll || times <= 0)
        return;
    for (int i = 0; i < times; i++)
        form->scroll(form, id, code);
    guiFormRefresh(form);
}

static int barId(GtkWidget *bar)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(bar), "vorna-id"));
}

// The slider does not show a position in the data. Arrow and trough clicks become one line or page
// command each, and a drag becomes as many line commands as the slider moved.
static gboolean onFormScroll(GtkRange *range, GtkScrollType type, gdouble value, gpointer data)
{
    GuiForm *form = (GuiForm *)data;
    int id = barId(GTK_WIDGET(range));
    switch (type) {
    case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: sendScroll(form, id, GuiScrollLineUp, 1); break;
    case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: sendScroll(form, id, GuiScrollLineDown, 1); break;
    case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: sendScroll(form, id, GuiScrollPageUp, 1); break;
    case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: sendScroll(form, id, GuiScrollPageDown, 1); break;
    case GTK_SCROLL_JUMP: {
        GtkAdjustment *adj = gtk_range_get_adjustment(range);
        // The slider's top value is the upper bound less the page size, here 420 - 20 = 400.
        double top = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
        int to = (int)lround(CLAMP(value, gtk_adjustment_get_lower(adj), top));
        int from = (int)lround(gtk_adjustment_get_value(adj));
        // From 200, a drag to 203.4 rounds to 203 and sends three line-downs. The next move to 201
        // starts from 203 and sends two line-ups.
        if (to > from)
            sendScroll(form, id, GuiScrollLineDown, to - from);
        else
            sendScroll(form, id, GuiScrollLineUp, from - to);
        // The handler returns TRUE, so GTK will not store the new position itself. Without this
        // line each drag event would be measured from the resting point again and scroll too far.
        gtk_adjustment_set_value(adj, to);
        break;
    }
    default: break;
    }
    return TRUE; // the bar moves only while dragged
}

// Puts the slider back in the middle so the next drag has room both ways, then drops the reference
// taken when the callback was queued.
static gboolean restScrollBar(gpointer data)
{
    GtkWidget *bar = GTK_WIDGET(data);
    gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(bar)), ScrollRest);
    g_object_unref(bar);
    return G_SOURCE_REMOVE;
}

static gboolean onScrollBarEvent(GtkWidget *bar, GdkEvent *event, gpointer)
{
    // This signal comes before the bar's own handling of the release, so the reset waits for an
    // idle callback, after the drag has ended. The extra reference keeps the bar's memory valid if
    // the form is closed before then.
    if (event->type == GDK_BUTTON_RELEASE)
        g_idle_add(restScrollBar, g_object_ref(bar));
    return FALSE;
}

// Finds the first scroll bar that has a widget. Null also covers a form that is not built.
static GuiControl *scrollBarOf(GuiForm *form)
{
    for (GuiControl &c : form->controls)
        if (c.kind == GuiScroll && c.widget)
            return &c;
    return nullptr;
}

// The wheel anywhere in the window moves the view, three lines a notch.
static gboolean onFormWheel(GtkWidget *, GdkEventScroll *event, gpointer data)
{
    GuiForm *form = (GuiForm *)data;
    GuiControl *bar = scrollBarOf(form);
    if (!bar || !form->scroll)
        return FALSE;
    // The fraction of a notch left over from smooth scrolling, kept on the bar itself so it lasts
    // from one event to the next.
    double *pending = (double *)g_object_get_data(G_OBJECT(bar->widget), "vorna-wheel");
    int notches = 0;
    if (event->direction == GDK_SCROLL_UP)
        notches = -1;
    else if (event->direction == GDK_SCROLL_DOWN)
        notches = 1;
    else if (event->direction == GDK_SCROLL_SMOOTH && pending) {
        *pending += event->delta_y;
        // Deltas of 0.4, 0.4 and 0.4 add up to 1.2: the third event gives one notch, thus three
        // lines, and 0.2 stays pending. The cast rounds toward zero, so upward scrolling works the
        // same way.
        notches = (int)*pending; // whole notches; the rest waits for more
        *pending -= notches;
    } else {
        return FALSE;
    }
    if (notches > 0)
        sendScroll(form, bar->id, GuiScrollLineDown, 3 * notches);
    else
        sendScroll(form, bar->id, GuiScrollLineUp, -3 * notches);
    // Claimed even when no whole notch came out. The handler sits on both the bar and the window,
    // and claiming the event on the bar keeps it from being counted again by the window.
    return TRUE;
}

// A defaultButton of 0 means the button with id 1, and a negative one means no default. An id that
// belongs to another kind of control gives null as well.
static GuiControl *defaultButtonOf(GuiForm *form)
{
    int id = form->defaultButton ? form->defaultButton : 1;
    GuiControl *c = id > 0 ? guiFormControl(form, id) : nullptr;
    return c && c->kind == GuiButton ? c : nullptr;
}

// Esc cancels, Return presses the default button, as in any GTK dialog; a
// focused push button keeps its own Return.
static gboolean onFormKey(GtkWidget *window, GdkEventKey *event, gpointer data)
{
    GuiForm *form = (GuiForm *)data;
    // Chords with Ctrl or Alt are left to GTK, for example for mnemonics.
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))
        return FALSE;
    if (event->keyval == GDK_KEY_Escape) {
        // An escapeCommand below 0 leaves Esc to GTK, 0 stands for command 2 as with the close
        // box, and any other value is the command to run.
        if (form->escapeCommand < 0)
            return FALSE;
        runFormCommand(form, form->escapeCommand ? form->escapeCommand : 2);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Page_Up || event->keyval == GDK_KEY_Page_Down || event->keyval == GDK_KEY_KP_Page_Up ||
        event->keyval == GDK_KEY_KP_Page_Down) {
        GuiControl *bar = scrollBarOf(form);
        if (!bar)
            return FALSE;
        bool up = event->keyval == GDK_KEY_Page_Up || event->keyval == GDK_KEY_KP_Page_Up;
        sendScroll(form, bar->id, up ? GuiScrollPageUp : GuiScrollPageDown, 1);
        return TRUE;
    }
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    GuiControl *button = defaultButtonOf(form);
    // A greyed default button does not fire. The key then goes on to the focused widget.
    if (!button || !gtk_widget_is_sensitive(button->widget))
        return FALSE;
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(window));
    // Check boxes are toggle buttons in GTK, so Return on one still presses the default button.
    // The id test limits the exception to buttons the form itself placed.
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus) && g_object_get_data(G_OBJECT(focus), "vorna-id"))
        return FALSE;
    runFormCommand(form, button->id);
    return TRUE;
}

// Makes the widget for a kind, with empty texts. The refresh at the end of buildForm fills in
// texts, states and items, and fillList adds a list's rows.
static GtkWidget *newControlWidget(GuiControl &c)
{
    switch (c.kind) {
    case GuiLabel: {
        GtkWidget *w = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(w), 0);
        return w;
    }
    case GuiGroup: {
        GtkWidget *w = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(w), 0);
        return w;
    }
    case GuiButton:
        return gtk_button_new_with_label("");
    case GuiCheck:
        return gtk_check_button_new_with_label("");
    case GuiCombo: {
        GtkWidget *w = gtk_combo_box_text_new();
        gtk_widget_set_hexpand(w, TRUE);
        gtk_widget_set_size_request(w, 260, -1);
        return w;
    }
    case GuiEdit: {
        GtkWidget *w = gtk_entry_new();
        // Zero in maxLength or widthChars keeps GTK's default, which for the length means no
        // limit.
        if (c.maxLength)
            gtk_entry_set_max_length(GTK_ENTRY(w), (gint)c.maxLength);
        if (c.widthChars)
            gtk_entry_set_width_chars(GTK_ENTRY(w), c.widthChars);
        if (c.readOnly)
            gtk_editable_set_editable(GTK_EDITABLE(w), FALSE);
        gtk_widget_set_hexpand(w, TRUE);
        return w;
    }
    case GuiLogo:
        return newLogo(160, 120);
    case GuiList: {
        GtkWidget *w = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(w), GTK_SELECTION_SINGLE);
        gtk_widget_set_hexpand(w, TRUE);
        return w;
    }
    case GuiScroll: {
        // The range runs from 0 to 420 with a page of 20, so the slider can travel from 0 to 400
        // and rests at 200, with equal room on both sides.
        GtkAdjustment *range =
            gtk_adjustment_new(ScrollRest, 0, 2 * ScrollRest + ScrollPageSize, 1, ScrollPageSize, ScrollPageSize);
        GtkWidget *bar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, range);
        // Arrows at both ends, whatever the theme says.
        GtkCssProvider *css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            css, "scrollbar { -GtkScrollbar-has-backward-stepper: true; -GtkScrollbar-has-forward-stepper: true; }",
            -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(bar), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The style context holds its own reference to the provider, so this one can go.
        g_object_unref(css);
        // Starts at zero and is freed together with the bar.
        g_object_set_data_full(G_OBJECT(bar), "vorna-wheel", g_new0(double, 1), g_free);
        return bar;
    }
    }
    return nullptr;
}

// A list's fixed lines, each with its two marker labels.
static void fillList(GuiForm *form, GuiControl &list)
{
    for (int i = 0; i < list.lines; i++) {
        GtkWidget *line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        GtkWidget *left = gtk_label_new(""), *text = gtk_label_new(""), *right = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(text), 0);
        gtk_label_set_width_chars(GTK_LABEL(left), 1);
        gtk_label_set_width_chars(GTK_LABEL(right), 1);
        for (GtkWidget *w : {left, text, right})
            if (form->monospace)
                gtk_style_context_add_class(gtk_widget_get_style_context(w), "monospace");
        gtk_box_pack_start(GTK_BOX(line), left, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(line), text, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(line), right, FALSE, FALSE, 0);
        GtkWidget *row = gtk_list_box_row_new();
        gtk_container_add(GTK_CONTAINER(row), line);
        // refreshList finds the text label through this key, as the row's direct child is the box
        // and not the label.
        g_object_set_data(G_OBJECT(row), "vorna-text", text);
        gtk_list_box_insert(GTK_LIST_BOX(list.widget), row, -1);
        for (GuiControl &m : form->controls) {
            if (list.markerLeft && m.id == list.markerLeft + i)
                m.widget = left;
            if (list.markerRight && m.id == list.markerRight + i)
                m.widget = right;
        }
    }
}

// Reacts to typing only. While the form is being refreshed, the change came from the program, and
// answering it would call the edited handler over and over.
static void onFormEdited(GtkEditable *editable, gpointer data)
{
    GuiForm *form = (GuiForm *)data;
    if (form->refreshing || !form->edited)
        return;
    pullForm(form);
    form->edited(form, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(editable), "vorna-id")));
    guiFormRefresh(form);
}

// The page is marked as shown before pageShow is called, so that handler already sees it in
// pageShown. The refresh then displays whatever the handler filled in.
static void onFormPage(GtkNotebook *, GtkWidget *, guint page, gpointer data)
{
    GuiForm *form = (GuiForm *)data;
    if (page >= form->pageShown.size())
        return;
    form->pageShown[page] = 1;
    if (form->pageShow)
        form->pageShow(form, (int)page);
    guiFormRefresh(form);
}

// Builds the window in steps: frame, page columns, rows of controls, first refresh, then the
// window's own handlers. The handlers keep the form pointer, so the form has to outlive its
// window.
static GtkWidget *buildForm(GuiForm *form, GtkWidget *owner, bool modal)
{
    // Clears the flag from an earlier run; otherwise a form used a second time would close at
    // once.
    form->ended = 0;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    trackPart(window);
    form->window = window;
    gtk_window_set_title(GTK_WINDOW(window), form->title.c_str());
    gtk_window_set_modal(GTK_WINDOW(window), modal);
    if (owner)
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner));
    // A positive width means the form brings its own place and size. Otherwise it takes its
    // natural size, centred on its owner.
    if (form->width > 0) {
        gtk_window_move(GTK_WINDOW(window), form->x, form->y);
        gtk_window_set_default_size(GTK_WINDOW(window), form->width, form->height);
    } else {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_container_set_border_width(GTK_CONTAINER(window), 8);
    if (form->monospace) {
        GtkCssProvider *css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, ".monospace { font-family: Monospace; }", -1, nullptr);
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    // One column of rows per page (or one for the whole form).
    std::vector<GtkWidget *> columns;
    GtkWidget *notebook = nullptr;
    if (form->pages.empty()) {
        columns.push_back(gtk_box_new(GTK_ORIENTATION_VERTICAL, 4));
        gtk_container_add(GTK_CONTAINER(window), columns[0]);
    } else {
        notebook = gtk_notebook_new();
        gtk_container_add(GTK_CONTAINER(window), notebook);
        form->pageShown.assign(form->pages.size(), 0);
        for (const std::string &title : form->pages) {
            GtkWidget *scroller = gtk_scrolled_window_new(nullptr, nullptr);
            // As wide as the widest row: an edit is never cut at the side.
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
            GtkWidget *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
            gtk_container_add(GTK_CONTAINER(scroller), column);
            gtk_notebook_append_page(GTK_NOTEBOOK(notebook), scroller, gtk_label_new(title.c_str()));
            columns.push_back(column);
        }
    }
    GtkWidget *row = nullptr;
    int rowNumber = -1, rowPage = -1;
    for (GuiControl &c : form->controls) {
        if (c.row < 0)
            continue; // placed by its list
        // A page number out of range, or any page in a form without pages, falls back to the first
        // column.
        int page = notebook && c.page >= 0 && c.page < (int)columns.size() ? c.page : 0;
        // Neighbouring controls with the same row and page share one box. Only the previous
        // control is compared: rows 3, 3, 4 make two boxes but 3, 4, 3 make three, so controls of
        // one row have to be added together.
        if (!row || c.row != rowNumber || page != rowPage) {
            row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
            // Only a row begun by a list takes up spare height; other rows keep their natural
            // height.
            gtk_box_pack_start(GTK_BOX(columns[page]), row, c.kind == GuiList, c.kind == GuiList, 0);
            rowNumber = c.row;
            rowPage = page;
        }
        c.widget = newControlWidget(c);
        g_object_set_data(G_OBJECT(c.widget), "vorna-id", GINT_TO_POINTER(c.id));
        if (c.kind == GuiButton)
            g_signal_connect(c.widget, "clicked", G_CALLBACK(onFormButton), form);
        if (c.kind == GuiEdit) {
            g_signal_connect(c.widget, "changed", G_CALLBACK(onFormEdited), form);
            if (form->monospace)
                gtk_style_context_add_class(gtk_widget_get_style_context(c.widget), "monospace");
        }
        if (c.kind == GuiScroll) {
            g_signal_connect(c.widget, "change-value", G_CALLBACK(onFormScroll), form);
            g_signal_connect(c.widget, "event", G_CALLBACK(onScrollBarEvent), form);
            g_signal_connect(c.widget, "scroll-event", G_CALLBACK(onFormWheel), form);
        }
        // Has to follow newControlWidget, since the rows are inserted into list.widget.
        if (c.kind == GuiList)
            fillList(form, c);
        bool grow = c.kind == GuiCombo || c.kind == GuiEdit || c.kind == GuiList;
        gtk_box_pack_start(GTK_BOX(row), c.widget, grow, TRUE, 0);
    }
    guiFormRefresh(form);
    g_signal_connect(window, "delete-event", G_CALLBACK(onFormDelete), form);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onFormKey), form);
    if (scrollBarOf(form)) {
        gtk_widget_add_events(window, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
        g_signal_connect(window, "scroll-event", G_CALLBACK(onFormWheel), form);
    }
    // Gives the default button GTK's default look and lets Return in an edit activate it. A widget
    // has to be allowed as default before the window accepts it.
    if (GuiControl *button = defaultButtonOf(form)) {
        gtk_widget_set_can_default(button->widget, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), button->widget);
        for (GuiControl &c : form->controls)
            if (c.kind == GuiEdit && c.widget)
                gtk_entry_set_activates_default(GTK_ENTRY(c.widget), TRUE);
    }
    gtk_widget_show_all(window);
    if (notebook) {
        // The signal is connected only after this direct call. Page switches GTK makes while the
        // notebook is built go unheard, and the first page is announced once.
        onFormPage(GTK_NOTEBOOK(notebook), nullptr, 0, form); // the first page shows first
        g_signal_connect(notebook, "switch-page", G_CALLBACK(onFormPage), form);
    }
    return window;
}

// Destroying the window destroys its widgets, so the pointers to them are cleared too. The null
// widget then tells pullForm, guiFormRefresh and scrollBarOf that there is nothing to touch. The
// stored values stay readable.
static void unbuildForm(GuiForm *form)
{
    if (form->window)
        gtk_widget_destroy(form->window);
    form->window = nullptr;
    for (GuiControl &c : form->controls)
        c.widget = nullptr;
}

// When set, the hook answers guiFormRun instead of a window; formUser is handed to it unchanged.
static GuiFormHook formHook;
static void *formUser;

void platformSetFormHook(GuiFormHook hook, void *user)
{
    formHook = hook;
    formUser = user;
}

// Shows a modal form and returns its result once guiFormEnd has been called, or -1 without a
// display. The hook is asked first, so it works even where no display exists.
int guiFormRun(GuiForm *form, GtkWidget *owner)
{
    if (formHook)
        return formHook(form, formUser);
    if (!platformGuiAvailable())
        return -1;
    buildForm(form, owner, true);
    // May already end the form, in which case the loop below does not run at all.
    if (form->shown)
        form->shown(form, 0);
    // Each step waits for an event and handles it. A command may run another form from inside this
    // loop, because each run watches the ended flag of its own form.
    while (!form->ended)
        gtk_main_iteration();
    unbuildForm(form);
    return form->result;
}

// Opens a form that is not modal and returns at once, with null if there is no display. The form
// hook is not consulted here. The window stays until guiFormClose.
GtkWidget *guiFormOpen(GuiForm *form, GtkWidget *owner)
{
    if (!platformGuiAvailable())
        return nullptr;
    GtkWidget *window = buildForm(form, owner, false);
    // GTK's modal grabs act within a window group. In a group of its own, this window keeps taking
    // input while a modal dialog is up elsewhere. The window holds the group, so the local
    // reference can be dropped.
    GtkWindowGroup *group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(window));
    g_object_unref(group);
    return window;
}

// Can be called on a form that is not open, where it does nothing.
void guiFormClose(GuiForm *form)
{
    if (form->window)
        unbuildForm(form);
}

// Tries the right of the anchor, then the left, and moves both windows only if neither side has
// room. It does nothing unless both forms are built.
void guiFormPlaceBeside(GuiForm *form, GuiForm *anchor)
{
    if (!form->window || !anchor->window)
        return;
    GtkWindow *w = GTK_WINDOW(form->window), *a = GTK_WINDOW(anchor->window);
    int ax, ay, aw, ah, fw, fh;
    gtk_window_get_position(a, &ax, &ay);
    gtk_window_get_size(a, &aw, &ah);
    gtk_window_get_size(w, &fw, &fh);
    GdkRectangle area = {0, 0, 0, 0};
    GdkDisplay *display = gtk_widget_get_display(anchor->window);
    GdkWindow *where = gtk_widget_get_window(anchor->window);
    // The anchor has a GdkWindow only once realised; before that the primary monitor is used.
    GdkMonitor *monitor = where ? gdk_display_get_monitor_at_window(display, where) : nullptr;
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    const int gap = 8;
    int x;
    // On a 1920 wide area with a 500 wide anchor at 1000 and a 300 wide form, 1000 + 500 + 8 + 300
    // = 1808 fits, so x is 1508. With the anchor at 1300 it would end at 2108, so the left is
    // tried: 1300 - 8 - 300 = 992. An unknown work area has width 0 and takes the right side
    // unchecked.
    if (area.width <= 0 || ax + aw + gap + fw <= area.x + area.width) {
        x = ax + aw + gap;
    } else if (ax - gap - fw >= area.x) {
        x = ax - gap - fw;
    } else {
        // Side by side from the right edge of the screen (or its left edge
        // when both cannot fit).
        int left = area.x + area.width - (aw + gap + fw);
        // With a 1500 wide anchor at 200 and a 300 wide form, neither side fits. The pair needs
        // 1808, so the anchor moves to 112 and the form goes to 1620, ending exactly at 1920.
        ax = left > area.x ? left : area.x;
        gtk_window_move(a, ax, ay);
        x = ax + aw + gap;
    }
    gtk_window_move(w, x, ay);
}

// --- choosers -----------------------------------------------------------

static GuiChooserHook chooserHook;
static void *chooserUser;

void platformSetChooserHook(GuiChooserHook hook, void *user)
{
    chooserHook = hook;
    chooserUser = user;
}

// Runs one chooser dialog to its end. The out string is written only when the result is true, so a
// cancelled dialog leaves the caller's old path alone.
static bool runChooser(GtkWidget *owner, const char *title, GtkFileChooserAction action, const char *filterName,
                       std::string *out)
{
    GtkWidget *dialog = gtk_file_chooser_dialog_new(title, owner ? GTK_WINDOW(owner) : nullptr, action,
                                                    dgettext("vorna", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                    dgettext("vorna", "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    // Start where relative paths are resolved: the working directory. A
    // folder chooser left to itself opens on the recent files, where a
    // typed folder cannot be chosen.
    char *cwd = g_get_current_dir();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), cwd);
    g_free(cwd);
    if (filterName) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, filterName);
        // The pattern matches every file: the filter contributes a name to the dialog and hides
        // nothing.
        gtk_file_filter_add_pattern(filter, "*");
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)
        gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    bool ok = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // This is null when the choice has no local path, and that counts as no choice. Otherwise
        // the string is ours to free.
        char *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (name) {
            *out = name;
            g_free(name);
            ok = true;
        }
    }
    gtk_widget_destroy(dialog);
    // Lets GTK finish taking the dialog off the screen before the caller goes on, perhaps with
    // long work that handles no events.
    platformPumpEvents();
    return ok;
}

// The hook's first argument is true for a folder and false for a file. It is asked before the
// display is tried, so a hooked chooser needs no display.
bool platformChooseFolder(GtkWidget *owner, const char *title, std::string *out)
{
    if (chooserHook)
        return chooserHook(true, title, out, chooserUser);
    if (!platformGuiAvailable())
        return false;
    return runChooser(owner, title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, out);
}

// The filter name is used only by the real dialog; the hook does not receive it.
bool platformChooseFile(GtkWidget *owner, const char *title, const char *filterName, std::string *out)
{
    if (chooserHook)
        return chooserHook(false, title, out, chooserUser);
    if (!platformGuiAvailable())
        return false;
    return runChooser(owner, title, GTK_FILE_CHOOSER_ACTION_OPEN, filterName, out);
}
