// A machine under the built-in BIOS, made once for the test program, with
// the console captured for each test.
#ifndef VORNA_TESTS_IOP_HLE_MACHINE_FIXTURE_H
#define VORNA_TESTS_IOP_HLE_MACHINE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/ee_machine.h"
#include "frontend/config.h"
#include "platform/output.h"

class HleMachineTest : public ::testing::Test {
protected:
    static void appendConsole(const char *text, size_t len, void *user)
    {
        static_cast<std::string *>(user)->append(text, len);
    }

    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        static bool ready = eeMachineInit() == 0;
        ASSERT_TRUE(ready);
    }

    void SetUp() override
    {
        config.PsxOut = 1;
        platformSetConsoleHook(appendConsole, &console);
    }

    void TearDown() override { platformSetConsoleHook(nullptr, nullptr); }

    std::string console;
};

#endif
