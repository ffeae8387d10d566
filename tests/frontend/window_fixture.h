// Helpers for the tests that drive real windows under a display.
#ifndef VORNA_TESTS_FRONTEND_WINDOW_FIXTURE_H
#define VORNA_TESTS_FRONTEND_WINDOW_FIXTURE_H

#include <gtk/gtk.h>

#include <cstring>

#include "frontend/main_window.h"
#include "platform/gui.h"

// Lets windows map and draw (a bounded number of loop steps).
inline void settleWindows()
{
    for (int i = 0; i < 20; i++)
        platformMessageLoopStep();
    platformPumpEvents();
}

// Our main windows that are shown.
inline int visibleMainWindows()
{
    int n = 0;
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w; w = w->next) {
        const char *title = gtk_window_get_title(GTK_WINDOW(w->data));
        if (title && !strcmp(title, guiMainWindowTitle()) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            n++;
    }
    g_list_free(all);
    return n;
}

#endif
