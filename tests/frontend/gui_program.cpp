// The program itself, started as tools/run.sh starts it on a fresh machine
// (the starting configuration, the build folder as working directory):
// it comes up in its main window. Skipped without a display.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/gui.h"
#include "support/paths.h"

namespace {

// The X window whose name starts with prefix, or 0.
Window findWindow(Display *x, Window under, const char *prefix)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char *name = nullptr;
        if (XFetchName(x, children[i], &name) && name) {
            if (!strncmp(name, prefix, strlen(prefix)))
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(x, children[i], prefix);
    }
    if (children)
        XFree(children);
    return found;
}

// Starts the program in the build folder with its settings in store; its
// standard error goes to store/stderr.
pid_t startProgram(const std::string &store, bool display = true)
{
    pid_t child = fork();
    if (child == 0) {
        if (!freopen((store + "/stderr").c_str(), "w", stderr))
            _exit(126);
        setenv("VORNA_REGISTRY_DIR", store.c_str(), 1);
        if (!display)
            unsetenv("DISPLAY");
        if (chdir(VORNA_BUILD_DIR) == 0)
            execl(VORNA_BUILD_DIR "/vorna", "vorna", (char *)nullptr);
        _exit(127);
    }
    return child;
}

// Waits for the program's window named prefix; 0 if the program ended
// first (its status in *status) or the window never came.
Window waitForWindow(pid_t child, const char *prefix, int *status)
{
    Display *x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    for (int i = 0; i < 1200; i++) {
        usleep(25000);
        if (Window w = findWindow(x, DefaultRootWindow(x), prefix))
            return w;
        if (waitpid(child, status, WNOHANG) == child)
            return 0;
    }
    return 0;
}

void stopProgram(pid_t child)
{
    int status;
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
}

// What the program wrote to standard error.
std::string programErrors(const std::string &store)
{
    std::ifstream in(store + "/stderr");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Program, StartsInItsMainWindowWithTheStartingConfiguration)
{
    if (!getenv("DISPLAY") || !platformGuiAvailable())
        GTEST_SKIP() << "no display";
    std::string store = makeTempDir("program-store");
    ASSERT_EQ(system(("mkdir -p '" + store + "/Software' && cp '" VORNA_SOURCE_DIR "/tools/starter-config.key' '" + store +
                      "/Software/Vorna.key'")
                         .c_str()),
              0);
    pid_t child = startProgram(store);
    ASSERT_GT(child, 0);
    int status = 0;
    Window window = waitForWindow(child, "VORNA v0.4 Compile Date", &status);
    if (!window)
        stopProgram(child);
    ASSERT_NE(window, 0u) << "status " << status;
    Display *x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    // Let it draw, then photograph it.
    usleep(300000);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    GdkWindow *foreign = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), window);
    ASSERT_NE(foreign, nullptr);
    GdkPixbuf *pixels = gdk_pixbuf_get_from_window(foreign, 0, 0, attributes.width, attributes.height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(pixels, VORNA_BUILD_DIR "/vorna-start.png", "png", nullptr, nullptr));
    g_object_unref(pixels);
    g_object_unref(foreign);

    stopProgram(child);
    // GTK finds every image loader it needs (the set-up installs them).
    EXPECT_EQ(programErrors(store).find("ixbuf"), std::string::npos) << programErrors(store);
}

// No settings: the program says it needs configuring (then offers the
// configuration dialog); nothing is stored before its OK.
TEST(Program, FirstRunAsksToBeConfigured)
{
    if (!getenv("DISPLAY") || !platformGuiAvailable())
        GTEST_SKIP() << "no display";
    std::string store = makeTempDir("program-empty");
    pid_t child = startProgram(store);
    ASSERT_GT(child, 0);
    int status = 0;
    Window box = waitForWindow(child, "Vorna Msg", &status);
    usleep(300000); // the box draws its icon
    stopProgram(child);
    EXPECT_NE(box, 0u) << "status " << status;
    EXPECT_EQ(programErrors(store).find("ixbuf"), std::string::npos) << programErrors(store);
    EXPECT_NE(access((store + "/Software/Vorna.key").c_str(), F_OK), 0);
}

TEST(Program, WithoutADisplayItEndsWithOne)
{
    std::string store = makeTempDir("program-nodisplay");
    pid_t child = startProgram(store, false);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
