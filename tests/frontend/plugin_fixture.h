// Shared set-up for the tests that load the test plugins: message boxes are
// captured, the configuration points at the test plugins and the plugins'
// log goes to a fresh file.
#ifndef VORNA_TESTS_FRONTEND_PLUGIN_FIXTURE_H
#define VORNA_TESTS_FRONTEND_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "platform/output.h"
#include "support/paths.h"

// Prepares the plugin host for one test and takes it down again. SetUp collects message boxes in a
// list, passes the plugins a new log path through the environment and fills in the configuration,
// but loads nothing: that is left to the test. takeLog hands over the lines written since its last
// call, which lets a test check one step at a time. TearDown also copes with a start that failed
// halfway.
class PluginFixture : public ::testing::Test {
protected:
    std::vector<std::string> messages;
    std::string logPath;

    // The hook is a plain function, so the fixture travels in the user pointer. The text is copied
    // by length and needs no terminator.
    static void captureBox(const char *text, size_t len, void *user)
    {
        static_cast<PluginFixture *>(user)->messages.push_back(std::string(text, len));
    }

    void SetUp() override
    {
        messages.clear();
        platformSetMessageBoxHook(captureBox, this);
        logPath = makeTempDir("plugins") + "/log.txt";
        setenv("VORNA_TEST_PLUGIN_LOG", logPath.c_str(), 1);
        // A test that ended early may have left one of these set, and the environment outlives the
        // fixture.
        for (const char *knob : {"VORNA_TEST_FAIL", "VORNA_TEST_CDVD_ISO", "VORNA_TEST_CDVD_FAIL",
                                 "VORNA_TEST_GS_WINDOW_INFO", "VORNA_TEST_GS_IRQ_ON_FINISH", "VORNA_TEST_GS_OWN_WINDOW"})
            unsetenv(knob);
        std::string dir = testPlugin("");
        snprintf(config.PluginsDir, sizeof config.PluginsDir, "%s", dir.c_str()); // ends in /
        setPlugins("test_gs.so", "test_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
    }

    void TearDown() override
    {
        pluginReleaseAll();
        // What a failed start left loaded.
        pluginFreeLibrary(gsPlugin.handle);
        pluginFreeLibrary(pad1Plugin.handle);
        pluginFreeLibrary(pad2Plugin.handle);
        pluginFreeLibrary(spu2Plugin.handle);
        pluginFreeLibrary(cdvdPlugin.handle);
        // Empty records drop the entry pointers into libraries that are now unloaded, so the next
        // test cannot call through them.
        gsPlugin = GsPluginEntryPoints();
        pad1Plugin = PadPluginEntryPoints();
        pad2Plugin = PadPluginEntryPoints();
        spu2Plugin = Spu2PluginEntryPoints();
        cdvdPlugin = CdvdPluginEntryPoints();
        pluginsLoaded = 0;
        platformSetMessageBoxHook(nullptr, nullptr);
        unsetenv("VORNA_TEST_PLUGIN_LOG");
    }

    static void setPlugins(const char *gs, const char *pad1, const char *pad2, const char *spu2, const char *cdvd)
    {
        snprintf(config.GS, sizeof config.GS, "%s", gs);
        snprintf(config.PAD1, sizeof config.PAD1, "%s", pad1);
        snprintf(config.PAD2, sizeof config.PAD2, "%s", pad2);
        snprintf(config.SPU2, sizeof config.SPU2, "%s", spu2);
        snprintf(config.CDVD, sizeof config.CDVD, "%s", cdvd);
    }

public:
    // The plugins' log lines so far; the log is emptied.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> lines;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // A missing file reads as no lines, so an empty result means that nothing was logged since
        // the last call.
        std::remove(logPath.c_str());
        return lines;
    }
};

#endif
