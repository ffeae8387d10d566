// The remote-debugging windows: the set-up dialog's and the edits' logic
// headless, then both windows as the user sees them (under Xvfb), with a
// host connecting while the server window runs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "debug/deci2/fixture.h"
#include "debug/deci2/server.h"
#include "debug/deci2/window.h"
#include "debug/debug_windows.h"
#include "frontend/config.h"
#include "platform/output.h"
#include "support/ee_guest.h"
#include "tests/frontend/window_fixture.h"

namespace {

// The first two tests call the dialog's build, command and edit functions directly on a plain
// form, and check the globals these write. The later two run the real modal windows: the test body
// blocks until the window procedure returns, so a GLib timeout registered beforehand plays the
// user from the GUI loop. Each timeout keeps its progress in a struct on the test's stack, and so
// has to remove itself by the time the window is done. Port, address, breakpoint values and
// message-box hook are shared by the whole process, so the tests put back the port and breakpoint
// values they change.
TEST(Deci2SetupDialog, ThePortAndAddressAreTakenOnOk)
{
    // HleBios is read while the form is built, so the second state needs a second form: the
    // debug-BIOS box is disabled with 1 and enabled with 0.
    config.HleBios = 1;
    rdbgPort = 8510;
    GuiForm dialog{};
    rdbgSetupBuild(&dialog);
    EXPECT_EQ("8510", guiFormControl(&dialog, RDBG_ID_PORT)->text);
    EXPECT_EQ(5u, guiFormControl(&dialog, RDBG_ID_PORT)->maxLength);
    EXPECT_EQ(0, guiFormControl(&dialog, RDBG_ID_DEBUG_BIOS)->enabled);
    config.HleBios = 0;
    GuiForm real{};
    rdbgSetupBuild(&real);
    EXPECT_EQ(1, guiFormControl(&real, RDBG_ID_DEBUG_BIOS)->enabled);

    // The port: one to five digits, 1-65535; anything else is refused.
    struct Case {
        const char *text;
        bool valid;
        u32 port;
    } ports[] = {{"1", true, 1},      {"65535", true, 65535}, {"08510", true, 8510}, {"0", false, 0},
                 {"65536", false, 0}, {"70000", false, 0},    {"", false, 0},        {"12a4", false, 0},
                 {" 80", false, 0},   {"123456", false, 0}};
    for (const Case &c : ports) {
        // 7 marks an untouched output: a refused text such as "65536" must return false and leave
        // it at 7. "08510" gives 8510, so a leading zero does not mean octal.
        u32 port = 7;
        EXPECT_EQ(c.valid, rdbgParsePort(c.text, &port)) << c.text;
        EXPECT_EQ(c.valid ? c.port : 7u, port) << c.text;
    }

    std::vector<std::string> boxes;
    platformSetMessageBoxHook(
        [](const char *text, size_t len, void *user) { static_cast<std::vector<std::string> *>(user)->emplace_back(text, len); },
        &boxes);
    struct Ok {
        const char *port, *address;
        int debugBios;
        u32 wantPort;
        const char *wantAddress;
        int result;
    } oks[] = {{"65535", "", 0, 65535, "127.0.0.1", 1}, {"9000", " 192.168.1.5 ", 1, 9000, "192.168.1.5", 2}};
    for (const Ok &c : oks) {
        GuiForm d{};
        rdbgSetupBuild(&d);
        guiFormControl(&d, RDBG_ID_PORT)->text = c.port;
        guiFormControl(&d, RDBG_ID_ADDRESS)->text = c.address;
        guiFormControl(&d, RDBG_ID_DEBUG_BIOS)->checked = c.debugBios;
        rdbgSetupCommand(&d, 1);
        EXPECT_TRUE(d.ended);
        EXPECT_EQ(c.result, d.result);
        EXPECT_EQ(c.wantPort, rdbgPort);
        EXPECT_STREQ(c.wantAddress, rdbgAddress);
    }
    EXPECT_TRUE(boxes.empty());
    // A port that is not one: a message, the dialog stays, nothing taken.
    for (const char *bad : {"0", "70000", ""}) {
        GuiForm d{};
        rdbgSetupBuild(&d);
        guiFormControl(&d, RDBG_ID_PORT)->text = bad;
        // A valid address beside the bad port: it must not be stored either, so the port has to be
        // checked before anything is written.
        guiFormControl(&d, RDBG_ID_ADDRESS)->text = "0.0.0.0";
        boxes.clear();
        rdbgSetupCommand(&d, 1);
        EXPECT_FALSE(d.ended) << bad;
        EXPECT_EQ(9000u, rdbgPort) << bad;
        EXPECT_STREQ("192.168.1.5", rdbgAddress) << bad;
        // ASSERT rather than EXPECT, because boxes[0] on the next line needs an element.
        ASSERT_EQ(1u, boxes.size()) << bad;
        EXPECT_EQ("The port must be a number from 1 to 65535", boxes[0]);
    }
    // The hook holds a pointer to the local vector, so it has to go before that vector does.
    platformSetMessageBoxHook(nullptr, nullptr);
    GuiForm cancelled{};
    rdbgSetupBuild(&cancelled);
    guiFormControl(&cancelled, RDBG_ID_PORT)->text = "1";
    // Command 2 cancels: the valid port "1" in the edit is dropped and 9000 stays.
    rdbgSetupCommand(&cancelled, 2);
    EXPECT_EQ(0, cancelled.result);
    EXPECT_EQ(9000u, rdbgPort);
    snprintf(rdbgAddress, sizeof rdbgAddress, "127.0.0.1");
    rdbgPort = 8510;
}

TEST(Deci2ServerEdits, BreakAddressAndCycleFollowTheirText)
{
    // Hex digits count up to the first other character, and at most eight of them: "12G" gives
    // 0x12, "123456789" gives 0x12345678. Only a text with a bad character is rewritten, as eight
    // digits; an empty or overlong one keeps its text.
    struct Case {
        const char *text;
        u32 value;
        const char *rewrite; // null: the text stays
    } cases[] = {{"12G", 0x12, "00000012"}, {"DEADBEEF", 0xDEADBEEF, nullptr}, {"123456789", 0x12345678, nullptr},
                 {"", 0, nullptr},          {"zz", 0, "00000000"},            {"00100008", 0x00100008, nullptr}};
    for (const Case &c : cases) {
        std::string rewrite;
        EXPECT_EQ(c.rewrite != nullptr, rdbgBreakAtEdited(c.text, &rewrite)) << c.text;
        EXPECT_EQ(c.value, rdbgBreakAt.load()) << c.text;
        if (c.rewrite) {
            EXPECT_EQ(c.rewrite, rewrite);
        }
    }
    // Decimal, stopping at the first non-digit ("77x" is 77) and clamped rather than wrapped:
    // 99999999999 gives 0xFFFFFFFF.
    struct After {
        const char *text;
        u32 value;
    } afters[] = {{"12345", 12345}, {"99999999999", 0xFFFFFFFF}, {"", 0}, {"4294967295", 0xFFFFFFFF}, {"77x", 77}};
    for (const After &c : afters) {
        rdbgBreakAfterEdited(c.text);
        EXPECT_EQ(c.value, rdbgBreakAfter.load()) << c.text;
    }
    rdbgBreakAt.store(0);
    rdbgBreakAfter.store(0);
}

// --- under a display ------------------------------------------------------------

std::string logText(GtkWidget *window)
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(findControl(window, RDBG_ID_LOG)));
    std::string all;
    GtkTreeIter row;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
        gchar *text;
        // The model hands out a newly allocated copy of the string, which is why each row ends
        // with g_free; -1 closes the column list.
        gtk_tree_model_get(model, &row, 0, &text, -1);
        all += text;
        all += "\n";
        g_free(text);
    }
    return all;
}

std::string entryText(GtkWidget *window, int id) { return gtk_entry_get_text(GTK_ENTRY(findControl(window, id))); }

class Deci2Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY") || !platformGuiAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(eeGuestReset());
        // A recognisable value: the driver waits for "00100ABC" in the PC field to know that the
        // registers are displayed.
        eeRegs.pc = 0x00100ABC;
    }
};

// A script run from the GUI thread's loop while the window is modal.
struct Script {
    int step = 0;
    int host = -1, second = -1;
    int secondAnswer = 0;
    int ticks = 0;
    std::string failure;
};

// A state machine run every 5 ms. A step whose condition does not hold yet returns
// G_SOURCE_CONTINUE and is tried again, so the GUI loop can update the window in between.
gboolean driveServer(gpointer data)
{
    Script *s = static_cast<Script *>(data);
    GtkWidget *w = findWindow("Remote Debugging");
    // 20000 ticks of 5 ms are at least 100 seconds. Control 1 is clicked so that the modal call
    // returns and the test can report the failure instead of hanging.
    if (++s->ticks > 20000) { // the window never got where it should: leave
        s->failure = "stuck at step " + std::to_string(s->step);
        if (w) gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
        return G_SOURCE_REMOVE;
    }
    if (!w) return G_SOURCE_CONTINUE;
    switch (s->step) {
    case 0: {
        if (logText(w).find("Listening for a connection") == std::string::npos) return G_SOURCE_CONTINUE;
        s->host = socket(AF_INET, SOCK_STREAM, 0);
        timeval limit = {20, 0};
        setsockopt(s->host, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        // The test asks for port 0, so the system picks a free one and the real number must be
        // read back.
        to.sin_port = htons((u16)rdbgBoundPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s->host, (sockaddr *)&to, sizeof to) != 0) s->failure = "connect";
        Bytes status = deci2Packet(DECI2_PROTO_NETMP, 'H', 'H', {6, 0, 0, 0});
        Bytes config = dbgpPacket(DBGP_GETCONF, 0, 0);
        // Both packets go out in one send, so the server has to find the packet boundary in the
        // stream itself.
        status.insert(status.end(), config.begin(), config.end());
        send(s->host, status.data(), status.size(), MSG_NOSIGNAL);
        s->step++;
        return G_SOURCE_CONTINUE;
    }
    case 1: {
        if (logText(w).find("CPU/GETCONF") == std::string::npos || entryText(w, RDBG_ID_EE_PC) != "00100ABC")
            return G_SOURCE_CONTINUE;
        EXPECT_NE(std::string::npos, logText(w).find("[NETMP H->H/000C] code=STATUS"));
        EXPECT_NE(std::string::npos, logText(w).find("[VORNA] Connected to 127.0.0.1"));
        EXPECT_EQ("00000000", entryText(w, RDBG_ID_BREAK_AT));
        gtk_entry_set_text(GTK_ENTRY(findControl(w, RDBG_ID_BREAK_AT)), "12G");
        gtk_entry_set_text(GTK_ENTRY(findControl(w, RDBG_ID_BREAK_AFTER)), "500");
        // Position 3 is the end of "500". The insertion is refused as a whole, the digit 7
        // included; step 4 checks that "500" is still there.
        gint end = 3;
        gtk_editable_insert_text(GTK_EDITABLE(findControl(w, RDBG_ID_BREAK_AFTER)), "7x", -1, &end); // refused
        s->step++;
        return G_SOURCE_CONTINUE;
    }
    case 2:
        if (entryText(w, RDBG_ID_BREAK_AT) != "00000012") return G_SOURCE_CONTINUE;
        // The first host leaves; a second one is answered.
        shutdown(s->host, SHUT_WR);
        s->step++;
        return G_SOURCE_CONTINUE;
    case 3: {
        if (logText(w).find("Connection closed. THE END") == std::string::npos) return G_SOURCE_CONTINUE;
        s->second = socket(AF_INET, SOCK_STREAM, 0);
        timeval limit = {20, 0};
        setsockopt(s->second, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons((u16)rdbgBoundPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s->second, (sockaddr *)&to, sizeof to) != 0) s->failure = "second connect";
        eeRegs.cycle = 0x80000000; // shown unsigned
        Bytes config = dbgpPacket(DBGP_GETCONF, 0, 0);
        send(s->second, config.data(), config.size(), MSG_NOSIGNAL);
        u8 answer[16];
        // TCP may deliver the 16-byte reply in pieces, so it is gathered in a loop. This blocks
        // the GUI thread, so the server must answer without the GUI loop; the 20-second limit
        // bounds the wait.
        ssize_t got = 0, n;
        while (got < 16 && (n = recv(s->second, answer + got, sizeof answer - got, 0)) > 0) got += n;
        // Byte 10 is the DBGP type, after the 8-byte DECI2 header; a reply carries the request's
        // type plus one. A short answer gives -1.
        s->secondAnswer = got == 16 ? answer[10] : -1;
        s->step++;
        return G_SOURCE_CONTINUE;
    }
    case 4:
        // A signed display would show -2147483648 and leave this step waiting until the tick
        // limit.
        if (entryText(w, RDBG_ID_EE_CYCLE) != "2147483648") return G_SOURCE_CONTINUE;
        EXPECT_EQ(0x12u, rdbgBreakAt.load());
        EXPECT_EQ(500u, rdbgBreakAfter.load());
        EXPECT_EQ("500", entryText(w, RDBG_ID_BREAK_AFTER));
        EXPECT_FALSE(gtk_widget_get_sensitive(findControl(w, RDBG_ID_DEBUG_IOP)));
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(findControl(w, RDBG_ID_DEBUG_EE))));
        gtk_button_clicked(GTK_BUTTON(findControl(w, RDBG_ID_CLEAR)));
        EXPECT_EQ("", logText(w));
        // Ends the modal loop. The source is removed in the same call, since its Script lives on
        // the stack of the test about to resume.
        gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
        s->step++;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_REMOVE;
}

TEST_F(Deci2Windows, TheServerWindowShowsWhatTheHostDoes)
{
    rdbgPort = 0;
    rdbgBreakAt.store(0);
    rdbgBreakAfter.store(0);
    Script script;
    g_timeout_add(5, driveServer, &script);
    EXPECT_EQ(1, rdbgServerDlgProc(nullptr));
    EXPECT_EQ("", script.failure);
    EXPECT_EQ(5, script.step);
    EXPECT_EQ(DBGP_GETCONF + 1, script.secondAnswer);
    // The two replies came, then leaving closed the connection.
    u8 bytes[256];
    ssize_t got, total = 0;
    while ((got = recv(script.host, bytes, sizeof bytes, 0)) > 0) total += got;
    // 0 means an orderly close; a receive timeout would give -1 and fail here.
    EXPECT_EQ(0, got);
    EXPECT_EQ(12 + 16, total);
    close(script.host);
    // The second host's connection ended with the window too.
    EXPECT_EQ(0, recv(script.second, bytes, sizeof bytes, 0));
    close(script.second);
    EXPECT_EQ(nullptr, findWindow("Remote Debugging"));
    rdbgPort = 8510;
    rdbgBreakAt.store(0);
    rdbgBreakAfter.store(0);
}

TEST_F(Deci2Windows, TheSetupDialogRefusesAPortThatIsNotOne)
{
    rdbgPort = 8510;
    struct Step {
        int phase = 0;
        int boxes = 0;
    } state;
    platformSetMessageBoxHook([](const char *, size_t, void *user) { static_cast<Step *>(user)->boxes++; }, &state);
    g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            Step *s = static_cast<Step *>(data);
            GtkWidget *w = findWindow("Remote Debugging");
            if (!w) return G_SOURCE_CONTINUE;
            // Six digits typed, five kept: 70000, refused; then 9000.
            gtk_entry_set_text(GTK_ENTRY(findControl(w, RDBG_ID_PORT)), s->phase == 0 ? "700001" : "9000");
            gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
            // The first click is refused and leaves the dialog open for another tick; the second
            // is accepted and closes it, so the timer stops at phase 2.
            return ++s->phase < 2 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        &state);
    EXPECT_EQ(1, rdbgSetupDlgProc(nullptr));
    platformSetMessageBoxHook(nullptr, nullptr);
    EXPECT_EQ(2, state.phase);
    // Only 70000 raised a message; the accepted 9000 must raise none.
    EXPECT_EQ(1, state.boxes);
    EXPECT_EQ(9000u, rdbgPort);
    rdbgPort = 8510;
}

} // namespace
