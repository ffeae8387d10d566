// ioman: files over the "host/" directory (names confined to it) and over
// device drivers that IOP code adds with FILEIO_add, whose operations run
// as IOP code. Descriptors 1-32 name records of our own table.
#include <cstring>

#include "frontend/console.h"
#include "iop/files/host_files.h"
#include "iop/hle/iop_hle.h"
#include "iop/hle/modules.h"

// Serves the guest's file calls: arguments come from its registers, the result goes into v0 and
// control returns to ra. Descriptor k + 1 stands for iomanFiles[k], whose state tells whether
// handle is an index into iomanDevices or a slot of the host file layer. Calls after open look the
// record up first and run the driver's routine if a device owns it. iomanReset clears both tables
// together, so no record outlives the driver it points to.
IomanDevice iomanDevices[IOMAN_DEVICES];
IomanFile iomanFiles[IOMAN_FILES];

namespace {

// Positions in the driver's table of routine addresses, which iomanAddDevice copies from the
// guest.
enum { OP_OPEN = 3, OP_CLOSE = 4, OP_READ = 5, OP_WRITE = 6, OP_LSEEK = 7 };

// A device operation runs with the registers as they are; the caller's ra
// is kept, so the export returns to it.
void runOperation(const IomanDevice &d, int op)
{
    // The guest call leaves ra at its end sentinel; without the restore, the iopHleToRa that
    // follows in the export would go there.
    u32 ra = iopRegs.gpr[IOP_R_RA];
    iopHleCallGuestRom(d.operations[op]);
    iopRegs.gpr[IOP_R_RA] = ra;
}

IomanFile *fileOf(u32 fd)
{
    // fd is unsigned, so a guest's -1 arrives as 0xFFFFFFFF and fails the upper bound.
    if (fd < 1 || fd > IOMAN_FILES || iomanFiles[fd - 1].state == IOMAN_FREE)
        return nullptr;
    return &iomanFiles[fd - 1];
}

// The record is not claimed here: it stays free until the caller sets its state.
int freeRecord()
{
    for (int k = 0; k < IOMAN_FILES; k++)
        if (iomanFiles[k].state == IOMAN_FREE)
            return k;
    return -1;
}

// The descriptor's file, or null with v0 = -1.
IomanFile *openFile()
{
    IomanFile *f = fileOf(iopHleArg(0));
    if (!f)
        iopHleSetV0((u32)-1);
    return f;
}

// True means the driver's routine has run and v0 is whatever it left; false leaves the call to the
// host side.
bool deviceFile(const IomanFile *f, int op)
{
    if (f->state != IOMAN_DEVICE)
        return false;
    runOperation(iomanDevices[f->handle], op);
    return true;
}

} // namespace

void iomanOpen()
{
    char path[256];
    u32 at = iopHleArg(1), mode = iopHleArg(2);
    iopHleText(at, path, sizeof path);
    conPrintf("ioman: open %x, %s, %x\n", iopHleArg(0), path, mode);
    // "host:data/a.bin" splits into device "host" and rest "data/a.bin". Without a colon the whole
    // text is the device and rest is empty.
    char *rest = strchr(path, ':');
    if (rest)
        *rest++ = '\0';
    else
        rest = path + strlen(path);
    const char *device = path;
    conPrintf("open %s, server=%s, mode=%x\n", rest, device, mode);

    int k = freeRecord();
    if (k < 0) {
        conPrintf("ioman: open %s: all %d descriptors are in use\n", rest, IOMAN_FILES);
        iopHleAnswer((u32)-1);
        return;
    }
    IomanFile &f = iomanFiles[k];
    for (int j = 0; j < IOMAN_DEVICES; j++) {
        const IomanDevice &d = iomanDevices[j];
        if (!d.used || strcmp(d.name, device))
            continue;
        // The driver finds the name through the unchanged a1, so the part after the colon is
        // written over the guest's own string. It is never longer than the text it replaces.
        iopMemCopyTo(at, rest, (u32)strlen(rest) + 1);
        f.state = IOMAN_DEVICE;
        f.handle = j;
        snprintf(f.device, sizeof f.device, "%s", device);
        runOperation(d, OP_OPEN);
        iopHleAnswer((u32)k + 1);
        return;
    }

    char name[256];
    if (!strcmp(device, "host")) {
        snprintf(name, sizeof name, "%s", rest);
    } else if (!strcmp(device, "cdrom0")) {
        // Without the leading '\' and the version (";1").
        snprintf(name, sizeof name, "%s", rest[0] ? rest + 1 : rest);
        // "\A.BIN;1" has become "A.BIN;1", 7 characters; ending it at 5 gives "A.BIN".
        size_t n = strlen(name);
        name[n >= 2 ? n - 2 : 0] = '\0';
    } else {
        conPrintf("ioman: open %s: no device %s\n", rest, device);
        iopHleAnswer((u32)-1);
        return;
    }
    char hostPath[sizeof f.path];
    // The built path serves the console and the record; hostFileOpen gets the name itself.
    if (hostFileBuildPath(name, hostPath, sizeof hostPath) != 0) {
        conPrintf("ioman: open %s: refused, the name leaves host/\n", name);
        iopHleAnswer((u32)-1);
        return;
    }
    conPrintf("opening %s\n", hostPath);
    int slot = hostFileOpen(name, 0);
    if (slot < 0) {
        iopHleAnswer((u32)-1);
        return;
    }
    // Claimed only now, so the failed opens above leave the record free.
    f.state = IOMAN_HOST;
    f.handle = slot;
    f.hostFlags = 0;
    snprintf(f.path, sizeof f.path, "%s", hostPath);
    snprintf(f.device, sizeof f.device, "%s", device);
    iopHleAnswer((u32)k + 1);
}

// A device file's record is freed too, so that opens do not run out.
void iomanClose()
{
    IomanFile *f = openFile();
    if (f && !deviceFile(f, OP_CLOSE))
        iopHleSetV0((u32)hostFileClose(f->handle));
    // Freed last, because the close still needs state and handle.
    if (f)
        f->state = IOMAN_FREE;
    iopHleToRa();
}

void iomanRead()
{
    IomanFile *f = openFile();
    if (f && !deviceFile(f, OP_READ)) {
        u32 buffer = iopHleArg(1), count = iopHleArg(2);
        conPrintf("ioman: read %x, %x, %x\n", iopHleArg(0), buffer, count);
        // A count of 0 answers 0 without looking at the buffer. Otherwise the whole span must be
        // in IOP memory before the host file is touched.
        u8 *to = count ? iopMemSpan(buffer, count) : nullptr;
        s32 got;
        if (count && !to) {
            conPrintf("ioman: read: %u bytes at %x are not in IOP memory\n", count, buffer);
            got = -1;
        } else {
            got = count ? hostFileRead(f->handle, to, count) : 0;
        }
        iopHleSetV0((u32)got);
        conPrintf("read(%d) %x, args=%x,%x\n", f->handle, iopHleArg(0), buffer, count);
    }
    iopHleToRa();
}

void iomanWrite()
{
    IomanFile *f = openFile();
    if (f)
        deviceFile(f, OP_WRITE);
    iopHleToRa();
}

void iomanLseek()
{
    IomanFile *f = openFile();
    if (f && !deviceFile(f, OP_LSEEK)) {
        // The offset is signed: 0xFFFFFFF0 is passed on as -16.
        iopHleSetV0((u32)hostFileSeek(f->handle, (s32)iopHleArg(1), (int)iopHleArg(2)));
        conPrintf("seek(%d) %x, args=%x,%x\n", f->handle, iopHleArg(0), iopHleArg(1), iopHleArg(2));
    }
    iopHleToRa();
}

void iomanAddDevice()
{
    conPrintf("ioman: FILEIO_add\n");
    u32 at = iopHleArg(0);
    int j = 0;
    while (j < IOMAN_DEVICES && iomanDevices[j].used)
        j++;
    if (j == IOMAN_DEVICES) {
        iopHleToRa();
        return;
    }
    u32 w[5];
    for (int i = 0; i < 5; i++)
        w[i] = iopHleWord(at + 4 * i);
    conPrintf("fileio added %x\n", j);
    conPrintf("%x, %x, %x, %x, %x\n", w[0], w[1], w[2], w[3], w[4]);
    IomanDevice &d = iomanDevices[j];
    memset(&d, 0, sizeof d);
    // The table is copied, so later guest writes to it have no effect here. used is set only after
    // the copy succeeds, which keeps the slot free on failure.
    if (!iopMemCopyFrom(d.operations, w[4], sizeof d.operations)) {
        conPrintf("ioman: FILEIO_add: the operations at %x are not in IOP memory\n", w[4]);
        iopHleToRa();
        return;
    }
    d.used = 1;
    iopHleText(w[0], d.name, sizeof d.name);
    d.type = w[1];
    d.version = w[2];
    iopHleText(w[3], d.description, sizeof d.description);
    conPrintf("%s, %s\n", d.name, d.description);
    iopHleToRa();
}

void iomanReset()
{
    // Host files are closed before the memset wipes their handles; drivers' close routines are not
    // run.
    for (IomanFile &f : iomanFiles)
        if (f.state == IOMAN_HOST)
            hostFileClose(f.handle);
    memset(iomanFiles, 0, sizeof iomanFiles);
    memset(iomanDevices, 0, sizeof iomanDevices);
}
