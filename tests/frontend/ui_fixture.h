// Shared set-up for the window and dialog tests: the plugin fixture, plus
// captured console lines, a key store of its own and a scripted chooser.
#ifndef VORNA_TESTS_FRONTEND_UI_FIXTURE_H
#define VORNA_TESTS_FRONTEND_UI_FIXTURE_H

#include <string>

#include "platform/gui.h"
#include "tests/frontend/plugin_fixture.h"

class UiFixture : public PluginFixture {
protected:
    std::string console;
    std::string registryDir;
    // What the next chooser returns; empty: the user cancels.
    std::string chooserAnswer;
    std::string chooserTitle;

    static void captureConsole(const char *text, size_t len, void *user)
    {
        static_cast<UiFixture *>(user)->console.append(text, len);
    }

    static bool answerChooser(bool, const char *title, std::string *out, void *user)
    {
        UiFixture *self = static_cast<UiFixture *>(user);
        self->chooserTitle = title ? title : "";
        if (self->chooserAnswer.empty())
            return false;
        *out = self->chooserAnswer;
        return true;
    }

    void SetUp() override
    {
        PluginFixture::SetUp();
        console.clear();
        config.PsxOut = 1;
        platformSetConsoleHook(captureConsole, this);
        platformSetChooserHook(answerChooser, this);
        registryDir = makeTempDir("registry");
        setenv("VORNA_REGISTRY_DIR", registryDir.c_str(), 1);
    }

    void TearDown() override
    {
        platformSetChooserHook(nullptr, nullptr);
        platformSetConsoleHook(nullptr, nullptr);
        PluginFixture::TearDown();
    }
};

#endif
