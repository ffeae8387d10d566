/* Starter GS: the test GS (same log, registers and knobs) that a person can
 * run. It takes the main window in GSsetWindowInfo and, while open, shows
 * there a view saying a program runs and that Esc returns to the menu, with
 * the vsyncs and GIF transfers received so far.
 *
 * The test GS is compiled in here with the entries this one wraps renamed,
 * so both libraries share one body. */
#define KTRAgetLibName testGsLibName
#define GSopen testGsOpen
#define GSclose testGsClose
#define GSvsync testGsVsync
#define GSgifTransfer1 testGsGifTransfer1
#define GSgifTransfer2 testGsGifTransfer2
#define GSgifTransfer3 testGsGifTransfer3
#define GSsetWindowInfo testGsSetWindowInfo
#include "tests/plugins/gs.c"
#undef KTRAgetLibName
#undef GSopen
#undef GSclose
#undef GSvsync
#undef GSgifTransfer1
#undef GSgifTransfer2
#undef GSgifTransfer3
#undef GSsetWindowInfo

#include <gtk/gtk.h>
#include <libintl.h>

/* Set from GSsetWindowInfo; weak pointers, so a window or view destroyed
 * by someone else reads as null here. */
static GtkWidget *starterWindow;
static GtkWidget *starterView;
/* Counters may be bumped by a machine running on another thread: only the
 * GUI thread touches widgets, through an idle refresh. */
static volatile gint starterVsyncs;
static volatile gint starterTransfers;
static GMutex starterLock;
static guint starterRefresh; /* pending idle source, 0: none */

static void starterTrack(GtkWidget **slot, GtkWidget *widget)
{
    if (*slot)
        g_object_remove_weak_pointer(G_OBJECT(*slot), (gpointer *)slot);
    *slot = widget;
    if (widget)
        g_object_add_weak_pointer(G_OBJECT(widget), (gpointer *)slot);
}

static void starterShowCounts(void)
{
    if (!starterView)
        return;
    char text[256];
    /* In the program's own language: it runs in the program's process. */
    snprintf(text, sizeof text,
             dgettext("vorna", "Vorna is running a program.\n"
                               "Press Esc to return to the menu.\n\n"
                               "vsyncs: %d    GIF transfers: %d"),
             g_atomic_int_get(&starterVsyncs), g_atomic_int_get(&starterTransfers));
    gtk_label_set_text(GTK_LABEL(starterView), text);
}

static gboolean starterRefreshNow(gpointer unused)
{
    (void)unused;
    g_mutex_lock(&starterLock);
    starterRefresh = 0;
    g_mutex_unlock(&starterLock);
    starterShowCounts();
    return G_SOURCE_REMOVE;
}

static void starterCount(volatile gint *counter)
{
    g_atomic_int_inc(counter);
    g_mutex_lock(&starterLock);
    if (starterView && !starterRefresh)
        starterRefresh = g_idle_add(starterRefreshNow, NULL);
    g_mutex_unlock(&starterLock);
}

static void starterCancelRefresh(void)
{
    g_mutex_lock(&starterLock);
    if (starterRefresh)
        g_source_remove(starterRefresh);
    starterRefresh = 0;
    g_mutex_unlock(&starterLock);
}

/* The window's box holds the menu bar, the logo and the status bar: the
 * system hides the menu and status bar, the view hides the rest. */
static GtkWidget *starterBox(void)
{
    GtkWidget *child = starterWindow ? gtk_bin_get_child(GTK_BIN(starterWindow)) : NULL;
    return child && GTK_IS_BOX(child) ? child : NULL;
}

static void starterHideOthers(GtkWidget *widget, gpointer unused)
{
    (void)unused;
    if (widget != starterView && gtk_widget_get_visible(widget) && !GTK_IS_MENU_BAR(widget) &&
        !GTK_IS_STATUSBAR(widget)) {
        g_object_set_data(G_OBJECT(widget), "starter-gs-hidden", GINT_TO_POINTER(1));
        gtk_widget_hide(widget);
    }
}

static void starterShowOthers(GtkWidget *widget, gpointer unused)
{
    (void)unused;
    if (g_object_get_data(G_OBJECT(widget), "starter-gs-hidden")) {
        g_object_set_data(G_OBJECT(widget), "starter-gs-hidden", NULL);
        gtk_widget_show(widget);
    }
}

static void starterCloseView(void)
{
    starterCancelRefresh();
    GtkWidget *box = starterBox();
    if (starterView) {
        GtkWidget *view = starterView;
        starterTrack(&starterView, NULL);
        gtk_widget_destroy(view);
    }
    if (box)
        gtk_container_foreach(GTK_CONTAINER(box), starterShowOthers, NULL);
}

EXPORT const char *KTRAgetLibName(void) { return "Starter GS"; }

/* Takes the main window when there is one to take. */
EXPORT int32_t GSsetWindowInfo(GsWindowInfo *info)
{
    testGsSetWindowInfo(info);
    GtkWidget *window = (GtkWidget *)info->mainWindow;
    if (!window || !GTK_IS_WINDOW(window)) {
        starterTrack(&starterWindow, NULL);
        return 0;
    }
    starterTrack(&starterWindow, window);
    return 1;
}

EXPORT int32_t GSopen(PluginWindowHandle *window, const char *title)
{
    int32_t result = testGsOpen(window, title);
    if (result != 0)
        return result;
    starterCloseView(); /* one view at a time */
    GtkWidget *box = starterBox();
    if (!box)
        return 0; /* no window of ours to draw in */
    g_atomic_int_set(&starterVsyncs, 0);
    g_atomic_int_set(&starterTransfers, 0);
    int width = gtk_widget_get_allocated_width(starterWindow);
    int height = gtk_widget_get_allocated_height(starterWindow);
    gtk_container_foreach(GTK_CONTAINER(box), starterHideOthers, NULL);
    GtkWidget *view = gtk_label_new(NULL);
    gtk_label_set_justify(GTK_LABEL(view), GTK_JUSTIFY_CENTER);
    /* The window does not resize: keep it the size it was. */
    gtk_widget_set_size_request(view, width > 1 ? width : 320, height > 1 ? height : 240);
    gtk_widget_set_name(view, "starter-gs-view");
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    starterTrack(&starterView, view);
    starterShowCounts();
    gtk_widget_show(view);
    *window = (PluginWindowHandle)starterWindow;
    return 0;
}

EXPORT void GSclose(void)
{
    testGsClose();
    starterCloseView();
}

EXPORT void GSvsync(void)
{
    testGsVsync();
    starterCount(&starterVsyncs);
}

EXPORT void GSgifTransfer1(uint32_t *packet)
{
    testGsGifTransfer1(packet);
    starterCount(&starterTransfers);
}

EXPORT void GSgifTransfer2(uint32_t *data, uint32_t qwc)
{
    testGsGifTransfer2(data, qwc);
    starterCount(&starterTransfers);
}

EXPORT void GSgifTransfer3(uint32_t *data, uint32_t qwc)
{
    testGsGifTransfer3(data, qwc);
    starterCount(&starterTransfers);
}

/* Unloaded while a view or window is known: nothing of ours (weak
 * pointers, the idle refresh) may outlive the library's code and data. */
__attribute__((destructor)) static void starterGsUnload(void)
{
    starterCancelRefresh();
    starterTrack(&starterView, NULL);
    starterTrack(&starterWindow, NULL);
}
