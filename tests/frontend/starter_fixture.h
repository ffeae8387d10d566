// The starter plugins (what tools/run.sh configures) loaded for the tests
// that drive the real main window under a display; without one every test
// is skipped.
#ifndef VORNA_TESTS_FRONTEND_STARTER_FIXTURE_H
#define VORNA_TESTS_FRONTEND_STARTER_FIXTURE_H

#include <cstdlib>
#include <cstring>

#include "frontend/languages.h"
#include "frontend/run_control.h"
#include "tests/frontend/ui_fixture.h"
#include "tests/frontend/window_fixture.h"

inline bool haveDisplay()
{
    return getenv("DISPLAY") && platformGuiAvailable();
}

class StarterPlugins : public UiFixture {
protected:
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
        setPlugins("starter_gs.so", "starter_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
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
        UiFixture::TearDown();
    }
};

#endif
