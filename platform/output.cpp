/*
 * Sends console text and message boxes to their destination: an installed hook first, otherwise a
 * stdio stream or a GTK dialog. A message box takes one of three further paths: a dialog run at
 * once on the GUI thread, a copy queued for that thread when a worker calls, or stderr when GTK is
 * not up. The hooks and the display state are shared by all these functions.
 */
#include "platform/output.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>

namespace {
PlatformTextHook consoleHook = nullptr;
void *consoleUser = nullptr;
PlatformTextHook boxHook = nullptr;
void *boxUser = nullptr;
PlatformMessageBoxHook titledBoxHook = nullptr;
void *titledBoxUser = nullptr;

// Static initialisation runs on the thread that later runs the GUI.
const pthread_t guiThread = pthread_self();
// Set by the first unhooked box on the GUI thread and then kept, so a failed GTK start is not
// retried.
std::atomic<int> displayState{-1}; // -1 not tried yet, 0 none, 1 GTK is up

bool onGuiThread()
{
    return pthread_equal(pthread_self(), guiThread) != 0;
}

void printToStderr(const char *title, const char *text)
{
    if (title && *title)
        fprintf(stderr, "%s: %s\n", title, text);
    else
        fprintf(stderr, "%s\n", text);
}

void runDialog(const char *title, const char *text)
{
    // GTK wants UTF-8; texts may carry guest or file-name bytes.
    gchar *valid = g_utf8_make_valid(text, -1);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget *box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK,
                                            "%s", valid);
    gchar *validTitle = g_utf8_make_valid(title ? title : "", -1);
    gtk_window_set_title(GTK_WINDOW(box), validTitle);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Handles the events left by the destroy, so the box leaves the screen even if the caller runs
    // no loop soon.
    while (gtk_events_pending())
        gtk_main_iteration();
    g_free(validTitle);
    g_free(valid);
}

struct PendingBox {
    gchar *title;
    gchar *text;
};

// Owns the queued box and frees it; G_SOURCE_REMOVE keeps the idle callback from running again on
// freed memory.
gboolean showPendingBox(gpointer data)
{
    PendingBox *box = (PendingBox *)data;
    runDialog(box->title, box->text);
    g_free(box->title);
    g_free(box->text);
    g_free(box);
    return G_SOURCE_REMOVE;
}
} // namespace

bool platformOnGuiThread() { return onGuiThread(); }

void platformSetConsoleHook(PlatformTextHook hook, void *user)
{
    consoleHook = hook;
    consoleUser = user;
}

void platformSetMessageBoxHook(PlatformTextHook hook, void *user)
{
    boxHook = hook;
    boxUser = user;
}

void platformSetTitledMessageBoxHook(PlatformMessageBoxHook hook, void *user)
{
    titledBoxHook = hook;
    titledBoxUser = user;
}

void platformConsoleWriteTo(FILE *out, const char *text, size_t len)
{
    // The hook replaces the stream entirely and gets the text even when out is null.
    if (consoleHook) {
        consoleHook(text, len, consoleUser);
        return;
    }
    if (!out)
        return;
    fwrite(text, 1, len, out);
    fflush(out);
}

void platformConsoleWrite(const char *text, size_t len)
{
    platformConsoleWriteTo(stdout, text, len);
}

void platformConsoleSetTitle(const char *title)
{
    // The escape sequence would end up as stray bytes in a pipe or file.
    if (consoleHook || !isatty(STDOUT_FILENO))
        return;
    fprintf(stdout, "\033]0;%s\007", title);
    fflush(stdout);
}

void platformMessageBox(const char *title, const char *text)
{
    if (!text)
        text = "";
    // Hooks run on the calling thread, and both are called if both are set.
    if (boxHook || titledBoxHook) {
        if (boxHook)
            boxHook(text, strlen(text), boxUser);
        if (titledBoxHook)
            titledBoxHook(title ? title : "", text, titledBoxUser);
        return;
    }
    if (!onGuiThread()) {
        // Worker threads never touch GTK: the GUI thread shows the box.
        if (displayState != 1) {
            printToStderr(title, text);
            return;
        }
        PendingBox *box = g_new(PendingBox, 1);
        // Copies, because the caller returns before the box is shown.
        box->title = g_strdup(title ? title : "");
        box->text = g_strdup(text);
        g_idle_add(showPendingBox, box);
        return;
    }
    if (displayState < 0)
        displayState = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (displayState == 1)
        runDialog(title, text);
    else
        printToStderr(title, text);
}
