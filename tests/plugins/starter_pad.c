/* Starter PAD: the test PAD (same log, poll script and knobs) that also
 * reads the keyboard. PADopen listens to the key presses and releases of
 * the window it is handed (its toplevel; with none, the active or first
 * shown toplevel); PADkeyEvent dispatches GTK's pending events, as a
 * plugin peeks its window's messages, and hands out the keys so caught one
 * at a time, then the scripted ones.
 *
 * The test PAD is compiled in here with the entries this one wraps renamed,
 * so both libraries share one body. */
#define KTRAgetLibName testPadLibName
#define PADopen testPadOpen
#define PADclose testPadClose
#define PADkeyEvent testPadKeyEvent
#include "tests/plugins/pad.c"
#undef KTRAgetLibName
#undef PADopen
#undef PADclose
#undef PADkeyEvent

#include <gtk/gtk.h>

#define STARTER_PAD_QUEUE 64

static GtkWidget *starterListened; /* weak pointer */
/* PADopen comes from the GUI thread; PADkeyEvent from whichever thread
 * runs the machine. Only the GUI thread dispatches GTK's events; the queue
 * is shared under the lock. */
static GThread *starterGuiThread;
static GMutex starterLock;
static PluginKeyEvent starterQueue[STARTER_PAD_QUEUE];
static size_t starterHead, starterCount;
static PluginKeyEvent starterOut;

/* Keys beyond a full queue are dropped: the system takes one per frame. */
static gboolean starterOnKey(GtkWidget *widget, GdkEventKey *key, gpointer unused)
{
    (void)widget;
    (void)unused;
    g_mutex_lock(&starterLock);
    if (starterCount < STARTER_PAD_QUEUE) {
        PluginKeyEvent *slot = &starterQueue[(starterHead + starterCount++) % STARTER_PAD_QUEUE];
        slot->key = key->keyval;
        slot->event = key->type == GDK_KEY_PRESS ? PLUGIN_KEY_PRESS : PLUGIN_KEY_RELEASE;
    }
    g_mutex_unlock(&starterLock);
    return TRUE; /* the pad owns the keyboard while a program runs */
}

static void starterStopListening(void)
{
    if (starterListened) {
        g_signal_handlers_disconnect_by_func(starterListened, (gpointer)starterOnKey, NULL);
        g_object_remove_weak_pointer(G_OBJECT(starterListened), (gpointer *)&starterListened);
        starterListened = NULL;
    }
    g_mutex_lock(&starterLock);
    starterHead = starterCount = 0;
    g_mutex_unlock(&starterLock);
}

static GtkWidget *starterFallbackWindow(void)
{
    GtkWidget *found = NULL;
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w; w = w->next) {
        if (!gtk_widget_get_visible(GTK_WIDGET(w->data)))
            continue;
        if (!found || gtk_window_is_active(GTK_WINDOW(w->data)))
            found = GTK_WIDGET(w->data);
    }
    g_list_free(all);
    return found;
}

EXPORT const char *KTRAgetLibName(void) { return "Starter PAD"; }

EXPORT int32_t PADopen(PluginWindowHandle *window)
{
    int32_t result = testPadOpen(window);
    if (result != 0)
        return result;
    starterStopListening();
    starterGuiThread = g_thread_self();
    /* Without a display there is no window and no keyboard to read. */
    if (!gdk_display_get_default())
        return 0;
    GtkWidget *widget = window && *window ? (GtkWidget *)*window : NULL;
    if (widget && GTK_IS_WIDGET(widget))
        widget = gtk_widget_get_toplevel(widget);
    else
        widget = starterFallbackWindow();
    if (!widget || !GTK_IS_WINDOW(widget))
        return 0;
    starterListened = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), (gpointer *)&starterListened);
    gtk_widget_add_events(widget, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(starterOnKey), NULL);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(starterOnKey), NULL);
    return 0;
}

EXPORT void PADclose(void)
{
    testPadClose();
    starterStopListening();
}

/* On another thread (the remote debugger's run thread) the keys the GUI
 * thread caught are handed out, but nothing that touches GTK runs there:
 * neither the dispatch nor the scripted keys (the test PAD's entry
 * dispatches too). */
EXPORT PluginKeyEvent *PADkeyEvent(void)
{
    int onGuiThread = !starterGuiThread || g_thread_self() == starterGuiThread;
    if (onGuiThread)
        while (g_main_context_pending(NULL))
            g_main_context_iteration(NULL, FALSE);
    g_mutex_lock(&starterLock);
    int have = starterCount > 0;
    if (have) {
        starterOut = starterQueue[starterHead];
        starterHead = (starterHead + 1) % STARTER_PAD_QUEUE;
        starterCount--;
    }
    g_mutex_unlock(&starterLock);
    if (have)
        return &starterOut;
    return onGuiThread ? testPadKeyEvent() : NULL;
}

/* Unloaded while listening: no handler or weak pointer may outlive the
 * library's code and data. */
__attribute__((destructor)) static void starterPadUnload(void)
{
    starterStopListening();
}
