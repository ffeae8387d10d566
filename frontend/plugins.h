// The plugin host: one entry-point record per plugin library, filled from
// the library's exports, and the life cycle of the five plugins.
#ifndef VORNA_FRONTEND_PLUGINS_H
#define VORNA_FRONTEND_PLUGINS_H

#include "platform/types.h"
#include "frontend/plugin_api.h"

// Each record: the library handle, then one pointer per export, named as the
// export and in lookup order. The records stay filled after a release.
struct GsPluginEntryPoints {
    void *handle;
    u32 (*KTRAgetLibType)();
    u32 (*KTRAgetLibVersion2)(u32 type);
    const char *(*KTRAgetLibName)();
    s32 (*GSinit)();
    void (*GSshutdown)();
    s32 (*GSopen)(PluginWindowHandle *window, const char *title);
    void (*GSclose)();
    void (*GSgifTransfer1)(u32 *packet);              // GIF packet in VU1 data memory
    void (*GSgifTransfer2)(u32 *data, u32 quadwords); // PATH2
    void (*GSgifTransfer3)(u32 *data, u32 quadwords); // PATH3
    void (*GSwrite32)(u32 address, u32 value);
    void (*GSwrite64)(u32 address, u64 value);
    u32 (*GSread32)(u32 address);
    u64 (*GSread64)(u32 address);
    void (*GSvsync)();
    void (*GSkeyEvent)(PluginKeyEvent *event);
    void (*GSmakeSnapshot)(const char *directory);
    void (*GSirqCallback)(void (*handler)());
    s32 (*GSsetWindowInfo)(GsWindowInfo *info);       // null when not exported
    void (*GSconfigure)();
    void (*GSabout)();
    s32 (*GStest)();
};

struct PadPluginEntryPoints {
    void *handle;
    u32 (*KTRAgetLibType)();
    u32 (*KTRAgetLibVersion2)(u32 type);
    const char *(*KTRAgetLibName)();
    s32 (*PADinit)(u32 padFlags); // 1 first pad, 2 second
    void (*PADshutdown)();
    s32 (*PADopen)(PluginWindowHandle *window);
    void (*PADclose)();
    PluginKeyEvent *(*PADkeyEvent)();
    u8 (*PADstartPoll)(s32 pad);
    u8 (*PADpoll)(u8 value);
    u32 (*PADquery)();
    void (*PADconfigure)();
    void (*PADabout)();
    s32 (*PADtest)();
};

struct Spu2PluginEntryPoints {
    void *handle;
    u32 (*KTRAgetLibType)();
    u32 (*KTRAgetLibVersion2)(u32 type);
    const char *(*KTRAgetLibName)();
    s32 (*SPU2init)();
    void (*SPU2shutdown)();
    s32 (*SPU2open)(PluginWindowHandle *window);
    void (*SPU2close)();
    void (*SPU2write)(u32 address, u16 value);
    u16 (*SPU2read)(u32 address);
    void (*SPU2readDMA4Mem)(u16 *memory, s32 halfwords);  // sound memory -> IOP memory
    void (*SPU2writeDMA4Mem)(u16 *memory, s32 halfwords); // IOP memory -> sound memory
    void (*SPU2interruptDMA4)();
    void (*SPU2readDMA7Mem)(u16 *memory, s32 halfwords);
    void (*SPU2writeDMA7Mem)(u16 *memory, s32 halfwords);
    void (*SPU2interruptDMA7)();
    void (*SPU2configure)();
    void (*SPU2about)();
    s32 (*SPU2test)();
    void (*SPU2async)(u32 cycles); // null when not exported
};

struct CdvdPluginEntryPoints {
    void *handle;
    u32 (*KTRAgetLibType)();
    u32 (*KTRAgetLibVersion2)(u32 type);
    const char *(*KTRAgetLibName)();
    s32 (*CDVDinit)();
    void (*CDVDshutdown)();
    s32 (*CDVDopen)();
    void (*CDVDclose)();
    s32 (*CDVDreadTrack)(u32 sector, s32 mode); // CDVD_MODE_*; -1 = failure
    u8 *(*CDVDgetBuffer)();                     // the last sector read, null on failure
    s32 (*CDVDgetTN)(u8 *tracks);               // u8[2]: first and last track; -1 = failure
    s32 (*CDVDgetTD)(u8 track);                 // start sector of the track, -1 = failure
    s32 (*CDVDgetType)();                       // -1 = failure
    s32 (*CDVDgetTrayStatus)();                 // -1 = failure
    void (*CDVDconfigure)();
    void (*CDVDabout)();
    s32 (*CDVDtest)();
};

extern GsPluginEntryPoints gsPlugin;
extern PadPluginEntryPoints pad1Plugin;
extern PadPluginEntryPoints pad2Plugin;
extern Spu2PluginEntryPoints spu2Plugin;
extern CdvdPluginEntryPoints cdvdPlugin;

// Where GSopen stores its window's handle; also handed to PADopen and SPU2open.
extern PluginWindowHandle gsWindowHandle;
extern s32 pluginsLoaded;
extern s32 pluginSymbolMissing;
extern const char *pluginLoadError;

// Defaults of the optional entries.
void pluginNullCallback(PluginKeyEvent *event);
void pluginNullCallback(const char *directory);
void pluginNullCallback(void (*handler)());
s32 pluginReturnZero();

// The library calls (dlopen/dlsym/dlclose on this host).
void *pluginLoadLibrary(const char *path);
// The loader's own text for the last library that did not load.
const char *pluginLibraryError();
void *pluginGetSymbol(void *library, const char *name);
void pluginFreeLibrary(void *library);
const char *pluginSymbolError();

int pluginLoadGS(const char *path);
int pluginLoadPAD1(const char *path);
int pluginLoadPAD2(const char *path);
int pluginLoadSPU2(const char *path);
int pluginLoadCDVD(const char *path);

int pluginLoadAll();
int pluginInitAll();
void pluginShutdownAll();
int pluginOpenAll();
// Called by pluginOpenAll once GSopen has stored the GS plugin's window (or
// none) in gsWindowHandle, before the pads and the sound are handed that
// word: the run control settles who shows the screen. Null: nothing.
extern void (*pluginGsOpened)();
void pluginCloseAll();
int pluginResetAll();
void pluginReleaseAll();

// The main menu's plugin configuration items.
void pluginConfigureGS();
void pluginConfigurePads();
void pluginConfigureSPU2();
void pluginConfigureCDVD();

// Given to GSirqCallback: raises the EE's GS interrupt (the GS register side
// implements it).
void gsIrqHandler();

#endif
