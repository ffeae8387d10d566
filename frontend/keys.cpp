#include "frontend/keys.h"

#include "core/ee_machine.h"
#include "debug/debug_windows.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/gui.h"
#include "frontend/plugins.h"
#include "frontend/run_control.h"
#include "platform/output.h"

u32 guiPadPolls;

void guiPollPadKeys()
{
    guiPadPolls++;
    if (pad1Plugin.handle && pad1Plugin.PADkeyEvent)
        guiHandleKeyEvent(pad1Plugin.PADkeyEvent());
    if (pad2Plugin.handle && pad2Plugin.PADkeyEvent)
        guiHandleKeyEvent(pad2Plugin.PADkeyEvent());
}

static void toGs(PluginKeyEvent *event)
{
    if (gsPlugin.GSkeyEvent)
        gsPlugin.GSkeyEvent(event);
}

void guiHandleKeyEvent(PluginKeyEvent *event)
{
    if (!event)
        return;
    if (event->event == PLUGIN_KEY_RELEASE) {
        toGs(event);
        return;
    }
    if (event->event != PLUGIN_KEY_PRESS)
        return;
    switch (event->key) {
    case PLUGIN_KEY_ESCAPE:
        // A run stops at the end of its block and then closes the plugins
        // and brings the window back, so that nothing is left half done
        // below it; outside a run (a debugger stepping) that happens here
        // and the caller's own loop goes on.
        if (guiRunning) {
            guiStopRun();
            break;
        }
        // The remote debugger's run thread: the plugins stay open under it,
        // and only the GUI thread may rebuild the window; its Exit ends it.
        if (!platformOnGuiThread())
            break;
        pluginCloseAll();
        guiCreateMainWindow(GuiShowNormal);
        dbgEscapePressed();
        break;
    case PLUGIN_KEY_F8:
        if (gsPlugin.GSmakeSnapshot)
            gsPlugin.GSmakeSnapshot("snap/");
        break;
    case PLUGIN_KEY_F11:
        eeLogFlag = 1;
        conPrintf("Log %x\n", 1);
        break;
    case PLUGIN_KEY_F12:
        varLog ^= 1u << 30;
        conPrintf("varLog %x\n", varLog);
        break;
    default:
        toGs(event);
        break;
    }
}
