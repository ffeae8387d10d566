// The configuration record and its store under "Software\Vorna".
#ifndef VORNA_FRONTEND_CONFIG_H
#define VORNA_FRONTEND_CONFIG_H

#include "platform/types.h"

struct Config {
    char Bios[256];
    char GS[256];
    char PAD1[256];
    char PAD2[256];
    char SPU2[256];
    char CDVD[256];
    char Mcd1[256];
    char Mcd2[256];
    char PluginsDir[256];
    char BiosDir[256];
    char Lang[256];
    s32 PsxOut;
    s32 Cpu;         // 1 = interpreter, 0 = recompiler
    s32 HleBios;     // derived at every reset, never stored
    s32 VideoMode;   // 0 = 60 Hz, else 50 Hz
    s32 MdecOptions;
};

extern Config config;
extern u32 varLog;

// The memory cards' files when the store names none (stored form, relative
// to the working directory; the folder is made on the first save).
#define CFG_DEFAULT_MCD1 "Memcards\\Mcd001.mcr"
#define CFG_DEFAULT_MCD2 "Memcards\\Mcd002.mcr"

// 0, or -1 when the key or one of its eight required strings is missing.
// Mcd1 and Mcd2 are read when stored, else they get the default files.
int cfgLoad();
// Mcd1 and Mcd2 are written only when they differ from the defaults.
void cfgSave();
// Both card paths to their default files.
void cfgSetCardDefaults();
// First run: the zeroed record with the built-in BIOS, the default
// directories and the interpreter.
void cfgSetDefaults();
// The defaults, then the message that the program needs configuring.
void cfgFirstRun();
void guiChangeLanguage(const char *code);

#endif
