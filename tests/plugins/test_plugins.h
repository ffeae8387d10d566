/* The test plugins: their files, their control knobs and the log they write.
 *
 * Files (in the build's tests/plugins directory):
 *   test_gs.so       GS: records register writes, GIF transfers and vsyncs
 *   test_pad.so      PAD ("PAD" in the log): scripted poll bytes and key events
 *   test_pad_b.so    the same PAD built again ("PADB"), a second library
 *   test_spu2.so     SPU2: records register and DMA traffic
 *   test_cdvd.so     CDVD: serves sectors from an ISO image
 *   test_gs_minimal.so     GS without any optional export
 *   test_gs_version1.so    GS reporting version 0x00010203
 *   test_cdvd_no_tray.so   CDVD without CDVDgetTrayStatus
 *   test_no_identity.so    a library without the KTRA exports
 *   test_not_a_library.so  a text file, not a shared object
 *   starter_gs.so    the test GS ("GS" in the log, same knobs) that takes
 *                    the main window in GSsetWindowInfo (1 when handed
 *                    one) and shows a view there from GSopen to GSclose:
 *                    a label named "starter-gs-view" with the vsyncs and
 *                    GIF transfers received; GSopen stores the window
 *   starter_pad.so   the test PAD ("PAD", same knobs) that also reads the
 *                    keys pressed and released on the window handed to
 *                    PADopen (its toplevel; with none, the active or first
 *                    shown toplevel): PADkeyEvent dispatches GTK's pending
 *                    events, then returns those keys one per call, then
 *                    the scripted ones
 *
 * Knobs (environment variables, read when the entry runs):
 *   VORNA_TEST_PLUGIN_LOG   file the log lines are appended to (unset: none)
 *   VORNA_TEST_FAIL         comma-separated entry names ("GSinit,CDVDopen"):
 *                           those entries fail with TEST_PLUGIN_FAILURE; the
 *                           pads' are named by the build (PADinit, PADBopen)
 *   VORNA_TEST_CDVD_ISO     the ISO image (2048-byte sectors); unset: no disc.
 *                           Set but unreadable: CDVDopen fails.
 *   VORNA_TEST_CDVD_FAIL    "all", or one decimal sector number: those
 *                           CDVDreadTrack calls fail (-1, no buffer)
 *   VORNA_TEST_<NAME>_BYTES (NAME = PAD or PADB; the pad number is appended
 *                           when given: VORNA_TEST_PAD2_BYTES) hex bytes that
 *                           successive PADpoll calls return after each
 *                           PADstartPoll; default "41 5A FF FF" (a digital
 *                           pad, nothing pressed). Past the end: 0xFF.
 *   VORNA_TEST_<NAME>_KEYS  key events that successive PADkeyEvent calls
 *                           return, "key:event" in hex, comma-separated
 *                           ("FF1B:1,FF1B:2"); then null.
 *   VORNA_TEST_GS_IRQ_ON_FINISH  "1": after a GIF transfer that writes FINISH
 *                           (A+D register 0x61) the GS calls its interrupt
 *                           handler.
 *   VORNA_TEST_GS_WINDOW_INFO  what GSsetWindowInfo returns (decimal, default 0)
 *   VORNA_TEST_GS_OWN_WINDOW  set: GSopen stores 0x5A5A5A5A, as a plugin that
 *                           shows a window of its own (it shows none); unset: 0
 * Test-only exports: testGsRaiseIrq() in test_gs.so calls the handler given
 * to GSirqCallback (nothing when none was given).
 *
 * Log: one line per call, "<plugin> <entry>[ <args>]\n", plugin being GS,
 * PAD, PADB, SPU2 or CDVD. Numbers are lower-case hex without 0x unless said.
 *   GS GSinit | GSshutdown | GSclose | GSvsync | GSconfigure | GSabout
 *   GS GSopen <title>
 *   GS GSsetWindowInfo <mainWindow> <mainMenu> <statusBar>
 *   GS GSirqCallback <0|1 handler given>
 *   GS GSwrite32 <address> <value>    GS GSwrite64 <address> <value>
 *   GS GSgifTransfer1 <words...>      (the packet up to and including EOP)
 *   GS GSgifTransfer2 <qwc> <words...> GS GSgifTransfer3 <qwc> <words...>
 *   GS GSkeyEvent <key> <event>       GS GSmakeSnapshot <directory>
 *   GS irq
 *   PAD PADinit <flags>  | PADopen | PADclose | PADshutdown | PADconfigure
 *   PAD PADstartPoll <pad>           (polls themselves are not logged)
 *   SPU2 SPU2init | SPU2open | SPU2close | SPU2shutdown
 *   SPU2 SPU2write <address> <value>  SPU2 SPU2read <address> <value>
 *   SPU2 SPU2writeDMA4Mem <halfwords> <fnv>   (fnv of the bytes moved,
 *   SPU2 SPU2readDMA4Mem <halfwords> <fnv>     testPluginFnv below)
 *   SPU2 SPU2interruptDMA4   (and the same three for DMA7)
 *   CDVD CDVDinit | CDVDopen | CDVDclose | CDVDshutdown
 *   CDVD CDVDreadTrack <sector> <mode> <result as signed decimal>
 *
 * Sectors: the image holds 2048-byte user data; CDVDreadTrack builds the raw
 * 2352-byte mode 2 form 1 sector around it (sync, BCD header of sector + 150,
 * subheader 00 00 08 00 00 00 08 00, data, zero EDC/ECC). CDVDgetBuffer
 * points at byte 0 of it for mode 0, 12 for mode 1, 24 for modes 2 and 3.
 * Disc type 0x14 with an image, 0 without; tray status 0 (closed); tracks
 * 1-1; CDVDgetTD(0) the sector count, (1) 0, others -1.
 */
#ifndef VORNA_TESTS_PLUGINS_TEST_PLUGINS_H
#define VORNA_TESTS_PLUGINS_TEST_PLUGINS_H

#include <stddef.h>
#include <stdint.h>

#define TEST_PLUGIN_FAILURE (-5)

/* 32-bit FNV-1a of the bytes, as logged for DMA transfers. */
static inline uint32_t testPluginFnv(const void *data, size_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

#endif
