// The program itself, started as tools/run.sh starts it on a fresh machine
// (the starting configuration, the build folder as working directory):
// it comes up in its main window. Skipped without a display.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/gui.h"
#include "support/paths.h"

namespace {

// The process that owns an X window, as its toolkit records it; 0 if unknown.
unsigned long windowPid(Display *x, Window w)
{
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char *data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &left, &data) == Success &&
        data) {
        if (format == 32 && items == 1)
            pid = *(unsigned long *)data;
        XFree(data);
    }
    return pid;
}

// The window of process pid whose name starts with prefix, or 0. Other
// tests may show windows of the same name on the same display, and take
// them down while the tree is walked.
Window findWindowIn(Display *x, Window under, const char *prefix, pid_t pid)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char *name = nullptr;
        if (XFetchName(x, children[i], &name) && name) {
            if (!strncmp(name, prefix, strlen(prefix)) && windowPid(x, children[i]) == (unsigned long)pid)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindowIn(x, children[i], prefix, pid);
    }
    if (children)
        XFree(children);
    return found;
}

Window findWindow(Display *x, const char *prefix, pid_t pid)
{
    GdkDisplay *display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    Window found = findWindowIn(x, DefaultRootWindow(x), prefix, pid);
    gdk_x11_display_error_trap_pop_ignored(display);
    return found;
}

// Starts the program in the build folder with its settings in store; its
// standard output and error go to store/stdout and store/stderr, never to
// the test's own pipes (a program left running would hold them open), and it
// ends with the test whatever way the test ends.
pid_t startProgram(const std::string &store, bool display = true)
{
    std::string out = store + "/stdout", err = store + "/stderr";
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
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
        if (Window w = findWindow(x, prefix, child))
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

// Stops the program when a test leaves early through a failed assertion.
struct RunningProgram {
    pid_t pid;
    ~RunningProgram()
    {
        if (pid > 0)
            stopProgram(pid);
    }
    void stop()
    {
        stopProgram(pid);
        pid = 0;
    }
};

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
    RunningProgram program = {child};
    int status = 0;
    Window window = waitForWindow(child, "VORNA v0.4 Compile Date", &status);
    if (!window)
        program.stop();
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

    program.stop();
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
    RunningProgram program = {child};
    int status = 0;
    Window box = waitForWindow(child, "Vorna Msg", &status);
    usleep(300000); // the box draws its icon
    program.stop();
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
