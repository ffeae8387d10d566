// Helpers for the tests that drive real windows under a display.
#ifndef VORNA_TESTS_FRONTEND_WINDOW_FIXTURE_H
#define VORNA_TESTS_FRONTEND_WINDOW_FIXTURE_H

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/languages.h"
#include "frontend/main_window.h"
#include "frontend/run_control.h"
#include "platform/gui.h"
#include "tests/frontend/ui_fixture.h"

inline bool haveDisplay()
{
    return getenv("DISPLAY") && platformGuiAvailable();
}

// The system started as the desktop program starts it (HLE BIOS, the
// interpreter, English only), with no main window open yet; without a
// display every test is skipped.
class MainWindowFixture : public UiFixture {
protected:
    // What a fixture sets differently before the system starts.
    virtual void beforeStart() {}
    // What a fixture undoes once the main window is gone.
    virtual void afterClose() {}

    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no display";
        UiFixture::SetUp();
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        snprintf(config.Lang, sizeof config.Lang, "en");
        strcpy(guiLangList[0], "en");
        guiLangCount = 1;
        unsetenv("VORNA_TEST_PAD_KEYS");
        beforeStart();
        ASSERT_EQ(systemInitialised ? pluginLoadAll() : guiSystemInit(), 0);
        takeLog();
    }

    void TearDown() override
    {
        if (!haveDisplay())
            return;
        guiDestroyMainWindow();
        platformPumpEvents();
        unsetenv("VORNA_TEST_PAD_KEYS");
        afterClose();
        UiFixture::TearDown();
    }
};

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

// A key as the X server would deliver it to the window, through GDK's own
// queue: whoever dispatches GTK's events next hands it to the window.
inline void putKey(GtkWidget *window, guint keyval, bool press)
{
    GdkDisplay *display = gtk_widget_get_display(window);
    GdkEvent *event = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkKeymapKey *keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
        event->key.hardware_keycode = (guint16)keys[0].keycode;
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gdk_event_put(event);
    gdk_event_free(event);
}

// The widget under widget whose control id is id.
inline GtkWidget *findControl(GtkWidget *widget, int id)
{
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "vorna-id")) == id && !GTK_IS_WINDOW(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *c = children; c && !found; c = c->next)
        found = findControl(GTK_WIDGET(c->data), id);
    g_list_free(children);
    return found;
}

// The mapped top-level window of this process titled title, or null.
inline GtkWidget *findWindow(const char *title)
{
    GtkWidget *found = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *w = all; w && !found; w = w->next) {
        const char *t = gtk_window_get_title(GTK_WINDOW(w->data));
        if (t && !strcmp(t, title) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    }
    g_list_free(all);
    return found;
}

#endif
