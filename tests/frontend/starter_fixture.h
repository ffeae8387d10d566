// The starter plugins (what tools/run.sh configures) loaded for the tests
// that drive the real main window under a display; without one every test
// is skipped.
#ifndef VORNA_TESTS_FRONTEND_STARTER_FIXTURE_H
#define VORNA_TESTS_FRONTEND_STARTER_FIXTURE_H

#include "tests/frontend/window_fixture.h"

class StarterPlugins : public MainWindowFixture {
protected:
    void beforeStart() override
    {
        setPlugins("starter_gs.so", "starter_pad.so", "test_pad_b.so", "test_spu2.so", "test_cdvd.so");
    }
};

#endif
