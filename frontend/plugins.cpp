/*
 * Loads five plugin libraries into global records of function pointers and takes them through
 * initialising, opening, closing, shutting down and release. A loader opens its library, checks
 * the interface version, resolves the exports and clears the record again if a step failed.
 * pluginLoadAll has to succeed before pluginOpenAll or pluginResetAll will act, because it sets
 * pluginsLoaded once the plugins are initialised. Load, init and open errors are shown in a
 * message box where they occur, so callers get just a status.
 */
#include "frontend/plugins.h"

#include <dlfcn.h>
#include <libintl.h>

#include <cstring>

#include "frontend/config.h"
#include "frontend/console.h"
#include "platform/intl.h"
#include "platform/paths.h"

GsPluginEntryPoints gsPlugin;
PadPluginEntryPoints pad1Plugin;
PadPluginEntryPoints pad2Plugin;
Spu2PluginEntryPoints spu2Plugin;
CdvdPluginEntryPoints cdvdPlugin;

PluginWindowHandle gsWindowHandle;
// Set at the end of pluginLoadAll and cleared by pluginReleaseAll. A single loader that fails
// leaves it alone, which is why the life-cycle functions look at the handles too.
s32 pluginsLoaded;
// Describes the latest pluginGetSymbol call only; reading the error or an optional lookup resets
// it.
s32 pluginSymbolMissing;
const char *pluginLoadError;
void (*pluginGsOpened)();

// One overload for each callback signature a GS plugin may leave out, so the host can call these
// entries without testing them.
void pluginNullCallback(PluginKeyEvent *) {}
void pluginNullCallback(const char *) {}
void pluginNullCallback(void (*)()) {}

s32 pluginReturnZero()
{
    return 0;
}

// Default of the configure and about entries.
static void pluginDoNothing() {}

// Holds the last load failure, cut at 511 characters. It is a copy because the text dlerror
// returns may be overwritten by later loader calls.
static char libraryError[512];

void *pluginLoadLibrary(const char *path)
{
    // Every library gets its own symbols, so that two plugins exporting the
    // same names never bind to each other.
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears the pending error as it returns it, so it is called once and the result
        // kept; a second call would give null.
        const char *why = dlerror();
        snprintf(libraryError, sizeof libraryError, "%s", why ? why : "");
    }
    return library;
}

const char *pluginLibraryError()
{
    return libraryError;
}

void *pluginGetSymbol(void *library, const char *name)
{
    // A null library counts as a missing symbol.
    void *symbol = library ? dlsym(library, name) : nullptr;
    pluginSymbolMissing = symbol == nullptr;
    return symbol;
}

void pluginFreeLibrary(void *library)
{
    if (library)
        dlclose(library);
}

// Reports a failed lookup once: the first call returns the text and resets the flag, and the next
// returns null until another lookup fails.
const char *pluginSymbolError()
{
    if (!pluginSymbolMissing)
        return nullptr;
    pluginSymbolMissing = 0;
    pluginLoadError = gettext("Error Loading Symbol");
    return pluginLoadError;
}

// One library being loaded into its record: the steps share the path for
// their messages and stop at the first failure.
struct PluginLoad {
    const char *path;
    void *library;
    bool failed;
};

// Resolves a required export. The pointer type is taken from the record's field, so that
// declaration must match the plugin's function exactly; dlsym knows nothing of signatures. Once
// load.failed is set, further lookups do nothing, so a library lacking three exports produces one
// message, for the first.
template <typename F> static void lookUp(PluginLoad &load, const char *name, F &slot)
{
    if (load.failed)
        return;
    void *symbol = pluginGetSymbol(load.library, name);
    if (!symbol) {
        guiMsgPrintf(gettext("%s: Error loading %s: %s"), load.path, name, pluginSymbolError());
        load.failed = true;
        return;
    }
    slot = reinterpret_cast<F>(symbol);
}

// A missing export is no failure here: the slot gets the fallback. F is deduced from both slot and
// fallback, so the two must have the same type, and a bare nullptr would not compile; the loaders
// therefore cast it.
template <typename F> static void lookUpOptional(PluginLoad &load, const char *name, F &slot, F fallback)
{
    if (load.failed)
        return;
    void *symbol = pluginGetSymbol(load.library, name);
    // Without this reset an absent optional export would later be reported by pluginSymbolError as
    // an error.
    pluginSymbolMissing = 0;
    slot = symbol ? reinterpret_cast<F>(symbol) : fallback;
}

// Steps 1-3 of every load: the library, the three identity exports and the
// interface version. The record's previous library (a reload after a failed
// start) is given back first so that retries do not pile up handles.
template <typename R> static bool openLibrary(PluginLoad &load, R &record, u32 type, const char *loadFailText)
{
    pluginFreeLibrary(record.handle);
    record = R();
    load.library = pluginLoadLibrary(load.path);
    load.failed = load.library == nullptr;
    if (load.failed) {
        // The file tried, then why the loader refused it.
        char text[512];
        // loadFailText is used as a format, so each such text, translations included, must take
        // exactly one string.
        snprintf(text, sizeof text, loadFailText, load.path);
        guiMsgPrintf("%s\n%s", text, pluginLibraryError());
        return false;
    }
    // Stored before the lookups, so that finishLoad can give the library back when one of them or
    // the version check fails.
    record.handle = load.library;
    lookUp(load, "KTRAgetLibType", record.KTRAgetLibType);
    lookUp(load, "KTRAgetLibVersion2", record.KTRAgetLibVersion2);
    lookUp(load, "KTRAgetLibName", record.KTRAgetLibName);
    if (load.failed)
        return false;
    // Only the upper half must match; major and minor are free. A plugin answering 0x00020105 is
    // masked to 0x00020000 and accepted, while 0x00010105 is refused with "1 != 2" in the message.
    u32 version = record.KTRAgetLibVersion2(type);
    if ((version & 0xFFFF0000u) != (PLUGIN_INTERFACE_VERSION << 16)) {
        guiMsgPrintf(gettext("Can't load '%s', wrong KTRA version (%x != %x)"), load.path, version >> 16,
                     PLUGIN_INTERFACE_VERSION);
        load.failed = true;
        return false;
    }
    return true;
}

// A failed load leaves nothing behind: the library is given back and the
// record cleared, so no caller can reach into a half-filled record.
template <typename R> static int finishLoad(PluginLoad &load, R &record)
{
    if (!load.failed)
        return 0;
    // After a failed dlopen the handle is still null, which pluginFreeLibrary ignores.
    pluginFreeLibrary(record.handle);
    record = R();
    return -1;
}

// finishLoad runs whether or not openLibrary succeeded, since openLibrary marks its failures in
// load.failed. The other loaders follow the same pattern, and adding an export means adding both a
// record field and a lookup here.
int pluginLoadGS(const char *path)
{
    PluginLoad load = {path, nullptr, false};
    GsPluginEntryPoints &r = gsPlugin;
    if (openLibrary(load, r, PLUGIN_TYPE_GS, gettext("Could Not Load GS Plugin %s"))) {
        lookUp(load, "GSinit", r.GSinit);
        lookUp(load, "GSshutdown", r.GSshutdown);
        lookUp(load, "GSopen", r.GSopen);
        lookUp(load, "GSclose", r.GSclose);
        lookUp(load, "GSgifTransfer1", r.GSgifTransfer1);
        lookUp(load, "GSgifTransfer2", r.GSgifTransfer2);
        lookUp(load, "GSgifTransfer3", r.GSgifTransfer3);
        lookUp(load, "GSwrite32", r.GSwrite32);
        lookUp(load, "GSwrite64", r.GSwrite64);
        lookUp(load, "GSread32", r.GSread32);
        lookUp(load, "GSread64", r.GSread64);
        lookUp(load, "GSvsync", r.GSvsync);
        // The typed variables each pick one overload; passed directly, the overloaded name would
        // leave the template nothing definite to deduce from.
        void (*nullKey)(PluginKeyEvent *) = pluginNullCallback;
        void (*nullSnapshot)(const char *) = pluginNullCallback;
        void (*nullIrq)(void (*)()) = pluginNullCallback;
        lookUpOptional(load, "GSkeyEvent", r.GSkeyEvent, nullKey);
        lookUpOptional(load, "GSmakeSnapshot", r.GSmakeSnapshot, nullSnapshot);
        lookUpOptional(load, "GSirqCallback", r.GSirqCallback, nullIrq);
        // Null rather than a stub, so a caller can tell that the export is absent and must test it
        // before calling.
        lookUpOptional(load, "GSsetWindowInfo", r.GSsetWindowInfo, (s32(*)(GsWindowInfo *)) nullptr);
        lookUpOptional(load, "GSconfigure", r.GSconfigure, pluginDoNothing);
        lookUpOptional(load, "GSabout", r.GSabout, pluginDoNothing);
        lookUpOptional(load, "GStest", r.GStest, pluginReturnZero);
    }
    return finishLoad(load, r);
}

// Both pads use the same steps with their own record. When both name the same library, dlopen
// returns the same handle and counts it twice, so each record's release gives back its own
// reference. The library's own static data is then shared between the two pads.
static int loadPad(const char *path, PadPluginEntryPoints &r, const char *loadFailText)
{
    PluginLoad load = {path, nullptr, false};
    if (openLibrary(load, r, PLUGIN_TYPE_PAD, loadFailText)) {
        lookUp(load, "PADinit", r.PADinit);
        lookUp(load, "PADshutdown", r.PADshutdown);
        lookUp(load, "PADopen", r.PADopen);
        lookUp(load, "PADclose", r.PADclose);
        lookUp(load, "PADkeyEvent", r.PADkeyEvent);
        lookUp(load, "PADstartPoll", r.PADstartPoll);
        lookUp(load, "PADpoll", r.PADpoll);
        lookUp(load, "PADquery", r.PADquery);
        lookUpOptional(load, "PADconfigure", r.PADconfigure, pluginDoNothing);
        lookUpOptional(load, "PADabout", r.PADabout, pluginDoNothing);
        lookUpOptional(load, "PADtest", r.PADtest, pluginReturnZero);
    }
    return finishLoad(load, r);
}

int pluginLoadPAD1(const char *path)
{
    return loadPad(path, pad1Plugin, gettext("Could Not Load PAD1 Plugin %s"));
}

int pluginLoadPAD2(const char *path)
{
    return loadPad(path, pad2Plugin, gettext("Could Not Load PAD2 Plugin %s"));
}

int pluginLoadSPU2(const char *path)
{
    PluginLoad load = {path, nullptr, false};
    Spu2PluginEntryPoints &r = spu2Plugin;
    if (openLibrary(load, r, PLUGIN_TYPE_SPU2, gettext("Could Not Load SPU2 Plugin %s"))) {
        lookUp(load, "SPU2init", r.SPU2init);
        lookUp(load, "SPU2shutdown", r.SPU2shutdown);
        lookUp(load, "SPU2open", r.SPU2open);
        lookUp(load, "SPU2close", r.SPU2close);
        lookUp(load, "SPU2write", r.SPU2write);
        lookUp(load, "SPU2read", r.SPU2read);
        lookUp(load, "SPU2readDMA4Mem", r.SPU2readDMA4Mem);
        lookUp(load, "SPU2writeDMA4Mem", r.SPU2writeDMA4Mem);
        lookUp(load, "SPU2interruptDMA4", r.SPU2interruptDMA4);
        lookUp(load, "SPU2readDMA7Mem", r.SPU2readDMA7Mem);
        lookUp(load, "SPU2writeDMA7Mem", r.SPU2writeDMA7Mem);
        lookUp(load, "SPU2interruptDMA7", r.SPU2interruptDMA7);
        lookUpOptional(load, "SPU2configure", r.SPU2configure, pluginDoNothing);
        lookUpOptional(load, "SPU2about", r.SPU2about, pluginDoNothing);
        lookUpOptional(load, "SPU2test", r.SPU2test, pluginReturnZero);
        // Stays null when not exported, so it needs a test before each call, unlike the entries
        // above with their stubs.
        lookUpOptional(load, "SPU2async", r.SPU2async, (void (*)(u32)) nullptr);
    }
    return finishLoad(load, r);
}

// Returns 0 with cdvdPlugin filled, or -1 with it cleared, after a message box has told the user
// why.
int pluginLoadCDVD(const char *path)
{
    PluginLoad load = {path, nullptr, false};
    CdvdPluginEntryPoints &r = cdvdPlugin;
    if (openLibrary(load, r, PLUGIN_TYPE_CDVD, gettext("Could Not Load CDVD Plugin %s"))) {
        lookUp(load, "CDVDinit", r.CDVDinit);
        lookUp(load, "CDVDshutdown", r.CDVDshutdown);
        lookUp(load, "CDVDopen", r.CDVDopen);
        lookUp(load, "CDVDclose", r.CDVDclose);
        lookUp(load, "CDVDreadTrack", r.CDVDreadTrack);
        lookUp(load, "CDVDgetBuffer", r.CDVDgetBuffer);
        lookUp(load, "CDVDgetTN", r.CDVDgetTN);
        lookUp(load, "CDVDgetTD", r.CDVDgetTD);
        lookUp(load, "CDVDgetType", r.CDVDgetType);
        lookUp(load, "CDVDgetTrayStatus", r.CDVDgetTrayStatus);
        lookUpOptional(load, "CDVDconfigure", r.CDVDconfigure, pluginDoNothing);
        lookUpOptional(load, "CDVDabout", r.CDVDabout, pluginDoNothing);
        lookUpOptional(load, "CDVDtest", r.CDVDtest, pluginReturnZero);
    }
    return finishLoad(load, r);
}

// A stored plugin path ("Plugins\" + file name) as a host path. A path that
// does not fit is refused rather than cut into another file's name; a bare
// file name stays in the working directory instead of the loader's search.
static bool pluginHostPath(char *out, size_t size, const char *dir, const char *file)
{
    // A joined path of just "pad.so" becomes "./pad.so", because dlopen searches the system's
    // library directories for a name without a slash.
    std::string path = hostPathJoin(dir, file);
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    return hostPathCopy(out, size, path.c_str()) == 0;
}

// Loads the libraries in table order and initialises them only when all five are in place. The
// first failure ends the attempt with -1; libraries loaded before it stay in their records, and
// the next attempt frees each one as it reloads that record.
int pluginLoadAll()
{
    struct Step {
        const char *file;
        int (*load)(const char *path);
        // Kept untranslated in the table and passed through gettext only when it is shown.
        const char *loadFailText;
        const char *kind;
    };
    const Step steps[] = {
        {config.GS, pluginLoadGS, N_("Could Not Load GS Plugin %s"), "GS"},
        {config.PAD1, pluginLoadPAD1, N_("Could Not Load PAD1 Plugin %s"), "PAD1"},
        {config.PAD2, pluginLoadPAD2, N_("Could Not Load PAD2 Plugin %s"), "PAD2"},
        {config.SPU2, pluginLoadSPU2, N_("Could Not Load SPU2 Plugin %s"), "SPU2"},
        {config.CDVD, pluginLoadCDVD, N_("Could Not Load CDVD Plugin %s"), "CDVD"},
    };
    for (const Step &step : steps) {
        // The folder alone is no plugin to try.
        if (!*step.file) {
            guiMsgPrintf(gettext("Could Not Load %s Plugin: none is chosen"), step.kind);
            return -1;
        }
        char path[256];
        if (!pluginHostPath(path, sizeof path, config.PluginsDir, step.file)) {
            guiMsgPrintf(gettext(step.loadFailText), step.file);
            return -1;
        }
        // The loader has already shown its own message, so none is added here.
        if (step.load(path) != 0)
            return -1;
    }
    if (pluginInitAll() != 0)
        return -1;
    pluginsLoaded = 1;
    return 0;
}

// The life-cycle calls go through the records only while every library is
// there: after a release or a failed reload they do nothing.
static bool pluginAllHandles()
{
    return gsPlugin.handle && pad1Plugin.handle && pad2Plugin.handle && spu2Plugin.handle && cdvdPlugin.handle;
}

// A step of the start-up sequences: a non-zero result shows the step's
// message and stops the sequence.
static bool initFailed(s32 result, const char *format)
{
    // Zero is success for the plugins' init calls. The format must take one %d, which receives the
    // result.
    if (result == 0)
        return false;
    guiMsgPrintf(format, result);
    return true;
}

static bool openFailed(s32 result, const char *message)
{
    if (result == 0)
        return false;
    guiMsgPrintf("%s", message);
    return true;
}

int pluginInitAll()
{
    if (!pluginAllHandles())
        return -1;
    // The || chain fixes the order and stops at the first failure. If PAD2init returns 3, the box
    // reads "PAD2init error: 3" and neither SPU2init nor CDVDinit is called.
    if (initFailed(gsPlugin.GSinit(), gettext("GSinit error: %d")) ||
        initFailed(pad1Plugin.PADinit(1), gettext("PAD1init error: %d")) ||
        initFailed(pad2Plugin.PADinit(2), gettext("PAD2init error: %d")) ||
        initFailed(spu2Plugin.SPU2init(), gettext("SPU2init error: %d")) ||
        initFailed(cdvdPlugin.CDVDinit(), gettext("CDVDinit error: %d")))
        return -1;
    return 0;
}

void pluginShutdownAll()
{
    if (!pluginAllHandles())
        return;
    gsPlugin.GSshutdown();
    pad1Plugin.PADshutdown();
    pad2Plugin.PADshutdown();
    spu2Plugin.SPU2shutdown();
    cdvdPlugin.CDVDshutdown();
}

// Opens the disc first, then the GS plugin, then pads and sound. The GS plugin must come before
// those last three because they are handed gsWindowHandle, which GSopen fills in. A failure
// returns -1 at once, without closing what was opened before it.
int pluginOpenAll()
{
    if (!pluginsLoaded)
        return -1;
    if (openFailed(cdvdPlugin.CDVDopen(), gettext("Error Opening CDVD Plugin")))
        return -1;
    // Registered before GSopen so the handler is in place by the time the plugin is running. The
    // lookup's stub makes the call valid for a plugin without this export.
    gsPlugin.GSirqCallback(gsIrqHandler);
    if (openFailed(gsPlugin.GSopen(&gsWindowHandle, "VORNA"), gettext("Error Opening GS Plugin")))
        return -1;
    if (pluginGsOpened)
        pluginGsOpened();
    if (openFailed(pad1Plugin.PADopen(&gsWindowHandle), gettext("Error Opening PAD1 Plugin")) ||
        openFailed(pad2Plugin.PADopen(&gsWindowHandle), gettext("Error Opening PAD2 Plugin")) ||
        openFailed(spu2Plugin.SPU2open(&gsWindowHandle), gettext("Error Opening SPU2 Plugin")))
        return -1;
    return 0;
}

// Depends on the handles alone and not on whether the plugins were opened. The GS plugin closes
// last, since the pads and the sound plugin were given its window.
void pluginCloseAll()
{
    if (!pluginAllHandles())
        return;
    cdvdPlugin.CDVDclose();
    spu2Plugin.SPU2close();
    pad1Plugin.PADclose();
    pad2Plugin.PADclose();
    gsPlugin.GSclose();
}

// Shuts down and initialises again with the same libraries, without loading, opening or closing
// anything.
int pluginResetAll()
{
    if (!pluginsLoaded)
        return -1;
    pluginShutdownAll();
    return pluginInitAll();
}

// Shuts the plugins down before unloading them, as their code is gone after the last dlclose. Does
// nothing on a second call, because pluginsLoaded is then 0.
void pluginReleaseAll()
{
    if (!pluginsLoaded || !pluginAllHandles())
        return;
    pluginShutdownAll();
    // Addresses of the handles, so that the loop clears the fields in the records themselves. The
    // function pointers keep their old values, which makes the handle the sign of whether a record
    // is usable.
    void **handles[] = {&gsPlugin.handle, &pad1Plugin.handle, &pad2Plugin.handle, &spu2Plugin.handle,
                        &cdvdPlugin.handle};
    for (void **handle : handles) {
        pluginFreeLibrary(*handle);
        *handle = nullptr;
    }
    pluginsLoaded = 0;
}

// Testing the handle is enough: a failed load clears the whole record, and a successful one has
// put either the export or a stub in GSconfigure.
void pluginConfigureGS()
{
    if (gsPlugin.handle)
        gsPlugin.GSconfigure();
}

// One library serving both pads is configured once.
void pluginConfigurePads()
{
    if (pad1Plugin.handle)
        pad1Plugin.PADconfigure();
    // Compares the configured file names, not the loaded handles.
    if (pad2Plugin.handle && strcmp(config.PAD1, config.PAD2) != 0)
        pad2Plugin.PADconfigure();
}

void pluginConfigureSPU2()
{
    if (spu2Plugin.handle)
        spu2Plugin.SPU2configure();
}

void pluginConfigureCDVD()
{
    if (cdvdPlugin.handle)
        cdvdPlugin.CDVDconfigure();
}

