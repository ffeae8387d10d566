// SIO: the byte-wide controller port. A write sends one byte and sets up
// the reply byte that the next read returns; the SIO interrupt follows 200
// cycles later. Pads answer through their plugins, memory cards from their
// images with the frame protocol (read or write 128 bytes and a checksum).
#include "iop/sio.h"

#include <cstring>

#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/files/memcard.h"

// 5 is SIO_DONE plus bit 0: no reply is waiting, so reads give 0. A reset through sioWriteCtrl16
// returns to this value.
u16 sioStatus = 5;
u16 sioMode;
u16 sioCtrl;
u16 sioBaud;

enum : u16 {
    SIO_REPLY = 1u << 1,
    SIO_DONE = 1u << 2,
    SIO_IRQ = 1u << 9,
};
enum : u32 { SIO_EVENT_DELAY = 200, IOP_INT_SIO = 1u << 7 };
enum { PAD_IDLE, PAD_SELECTED, PAD_POLLING };
enum { MCD_IDLE, MCD_SELECTED, MCD_ADDR_HIGH, MCD_ADDR_LOW, MCD_FIRST_BYTE, MCD_DATA };
enum { MCD_NONE, MCD_READ, MCD_WRITE };

// Pad and card share the reply buffer and its position. A new exchange starts only from idleByte,
// which runs when both states are idle.
static int sioPadState;
static int sioMcdState;
static int sioMcdReadWrite;
static u32 sioPort;  // port chosen by the select byte, 0 = none
static u8 sioMcdAddrHigh;
static u8 sioMcdAddrLow;
static u8 sioReplyBuffer[256];
static u32 sioReplyPos;    // byte a read returns
static u32 sioReplyCount;  // position of the reply's last byte
static const u8 sioCardHeader[4] = {0x00, 0x00, 0x5A, 0x5D};

static const PadPluginEntryPoints &padPlugin(u32 port) { return port == 2 ? pad2Plugin : pad1Plugin; }

u8 padStartPoll(u32 port)
{
    const PadPluginEntryPoints &p = padPlugin(port);
    // A missing plugin gives 0xFF here and in padPoll.
    return p.PADstartPoll ? p.PADstartPoll((s32)port) : 0xFF;
}

u8 padPoll(u32 port, u8 value)
{
    const PadPluginEntryPoints &p = padPlugin(port);
    return p.PADpoll ? p.PADpoll(value) : 0xFF;
}

static void event() { iopEventSchedule(IOP_EVENT_SIO, SIO_EVENT_DELAY); }

void sioInterrupt()
{
    // The bit stays set until a control write acknowledges it or resets the port.
    sioStatus |= SIO_IRQ;
    iopIntcRaise(IOP_INT_SIO);
}

static u32 selectedPort()
{
    // Bit 1 must be set for a port to be selected, and bit 13 then picks the second: 0x0002 is
    // port 1, 0x2002 port 2, and 0x2000 alone none.
    switch (sioCtrl & 0x2002) {
    case 0x0002: return 1;
    case 0x2002: return 2;
    default: return 0;
    }
}

static void padSelected(u8 byte)
{
    event();
    // A command without bit 6 ends the exchange; the bytes that follow are treated as new select
    // bytes.
    if (!(byte & 0x40)) {
        sioPadState = PAD_IDLE;
        return;
    }
    sioPadState = PAD_POLLING;
    sioReplyPos = 1;
    u8 id = sioReplyBuffer[1] = padPoll(sioPort, byte);
    // The id's low nibble counts pairs of data bytes, 0 standing for 16. Id 0x41 puts the last
    // byte at position 4, id 0x73 at position 8.
    sioReplyCount = (id & 0xF) ? 2 + 2 * (id & 0xF) : 34;
    if (id != 0x41)
        return;
    // A digital pad answers the configuration commands itself.
    switch (byte) {
    case 0x43: sioReplyBuffer[1] = 0x43; break;
    // 0xFF followed by 0xF3 is the pair padPolling takes as silent: it then answers 0 without
    // asking the plugin.
    case 0x44: sioReplyBuffer[0] = 0xFF; sioReplyBuffer[1] = 0xF3; break;
    case 0x45: case 0x4C: case 0x4D: sioReplyBuffer[1] = 0xF3; break;
    default: break;
    }
}

static void padPolling(u8 byte)
{
    sioReplyPos++;
    bool silent = sioReplyBuffer[1] == 0xF3 && sioReplyBuffer[0] == 0xFF;
    sioReplyBuffer[sioReplyPos] = silent ? 0 : padPoll(sioPort, byte);
    // The last byte schedules no interrupt. The reply stays in the buffer and the next read
    // finishes the exchange.
    if (sioReplyPos == sioReplyCount)
        sioPadState = PAD_IDLE;
    else
        event();
}

// High byte 1 and low byte 2 name frame 258.
static u32 mcdFrame() { return sioMcdAddrHigh * 256u + sioMcdAddrLow; }

// The byte after the address: the frame exists, so the reply is set up.
static void mcdFirstByte(u8 byte)
{
    u32 frame = mcdFrame();
    // Checked before the card image is touched. The exchange is dropped without an interrupt.
    if (frame >= MCD_FRAMES) {
        conPrintf("* KOVI * mcd addr > MCD_SIZE (%x, %x)\n", sioMcdAddrLow, sioMcdAddrHigh);
        sioMcdState = MCD_IDLE;
        return;
    }
    event();
    sioReplyPos = 0;
    u8 *r = sioReplyBuffer;
    if (sioMcdReadWrite == MCD_READ) {
        r[0] = 0x5C;
        r[1] = 0x5D;
        r[2] = sioMcdAddrHigh;
        r[3] = sioMcdAddrLow;
        // An unreadable frame is sent as zeros, and the checksum is still computed over what is
        // sent.
        if (!mcdReadFrame(sioPort, frame, r + 4))
            memset(r + 4, 0, MCD_FRAME_SIZE);
        // The checksum is the exclusive or of both address bytes and the data: address 1, 2 with
        // all-zero data gives 3.
        u8 sum = sioMcdAddrHigh ^ sioMcdAddrLow;
        for (u32 i = 0; i < MCD_FRAME_SIZE; i++)
            sum ^= r[4 + i];
        r[132] = sum;
        r[133] = 0x47;
        sioReplyCount = 133;
    } else {
        // Data collects in bytes 1 to 128, the first one already here. Reads meanwhile return the
        // byte before the one just sent, and bytes 129 to 131 are the closing answer.
        r[0] = sioMcdAddrLow;
        r[1] = byte;
        r[129] = 0x5C;
        r[130] = 0x5D;
        r[131] = 0x47;
        sioReplyCount = 131;
    }
    sioMcdState = MCD_DATA;
}

static void mcdByte(u8 byte)
{
    switch (sioMcdState) {
    case MCD_SELECTED:
        // Once the command is known, further bytes only step through the select answer. The move
        // to the address state happens in sioRead8.
        if (sioMcdReadWrite != MCD_NONE) {
            // Past the end of the select answer the card says nothing more.
            if (sioReplyPos < sioReplyCount)
                sioReplyPos++;
            event();
            return;
        }
        event();
        sioReplyPos = 1;
        if (byte == 0x52)
            sioMcdReadWrite = MCD_READ;
        else if (byte == 0x57)
            sioMcdReadWrite = MCD_WRITE;
        else
            sioMcdState = MCD_IDLE;
        return;
    case MCD_ADDR_HIGH:
        event();
        sioMcdAddrHigh = byte;
        sioReplyBuffer[0] = 0;
        sioReplyPos = 0;
        // With the position at 0 and the last byte at 1, reading this answer does not count as the
        // end of the exchange.
        sioReplyCount = 1;
        sioMcdState = MCD_ADDR_LOW;
        return;
    case MCD_ADDR_LOW:
        event();
        sioMcdAddrLow = byte;
        sioReplyBuffer[0] = sioMcdAddrHigh;
        sioReplyPos = 0;
        sioReplyCount = 1;
        sioMcdState = MCD_FIRST_BYTE;
        return;
    case MCD_FIRST_BYTE:
        mcdFirstByte(byte);
        return;
    default:
        // Bytes after the reply's last one are ignored.
        if (sioReplyPos >= sioReplyCount)
            return;
        sioReplyPos++;
        // Position 127 fills byte 128, the last of the data. Later bytes are not stored, or they
        // would overwrite the closing answer.
        if (sioMcdReadWrite == MCD_WRITE && sioReplyPos < MCD_FRAME_SIZE)
            sioReplyBuffer[sioReplyPos + 1] = byte;
        event();
        return;
    }
}

static void idleByte(u8 byte)
{
    u32 port = selectedPort();
    // Only 0x01 (pad) and 0x81 (card) start an exchange; other bytes cause neither a reply nor an
    // interrupt.
    if (!port || (byte != 0x01 && byte != 0x81))
        return;
    sioPort = port;
    sioStatus = (sioStatus & ~SIO_DONE) | SIO_REPLY;
    sioReplyPos = 0;
    if (byte == 0x01) {
        sioReplyBuffer[0] = padStartPoll(port);
        // Provisional: it only has to differ from position 0 until padSelected sets the real
        // length.
        sioReplyCount = 2;
        sioPadState = PAD_SELECTED;
    } else {
        memcpy(sioReplyBuffer, sioCardHeader, sizeof sioCardHeader);
        sioReplyCount = 3;
        sioMcdState = MCD_SELECTED;
        sioMcdReadWrite = MCD_NONE;
    }
    event();
}

void sioWrite8(u8 byte)
{
    if (sioPadState == PAD_SELECTED)
        padSelected(byte);
    else if (sioPadState == PAD_POLLING)
        padPolling(byte);
    else if (sioMcdState != MCD_IDLE)
        mcdByte(byte);
    else
        idleByte(byte);
}

u8 sioRead8()
{
    if (!(sioStatus & SIO_REPLY))
        return 0;
    // The mask keeps the index inside the 256-byte buffer.
    u8 value = sioReplyBuffer[sioReplyPos & 0xFF];
    if (sioReplyPos != sioReplyCount)
        return value;
    // The reply's last byte: the exchange (or its select answer) is over.
    sioStatus = (sioStatus & ~SIO_REPLY) | SIO_DONE;
    // A written frame reaches the card image here, when the program reads the last reply byte. An
    // exchange abandoned earlier leaves the image unchanged.
    if (sioMcdState == MCD_DATA) {
        sioMcdState = MCD_IDLE;
        if (sioMcdReadWrite == MCD_WRITE)
            mcdWriteFrame(sioPort, mcdFrame(), sioReplyBuffer + 1);
    }
    if (sioPadState == PAD_POLLING)
        sioPadState = PAD_IDLE;
    // The select answer has been read to its end, so address bytes come next. The status is turned
    // back to reply-ready because the exchange goes on.
    if (sioMcdState == MCD_SELECTED) {
        sioMcdState = MCD_ADDR_HIGH;
        sioStatus = (sioStatus & ~SIO_DONE) | SIO_REPLY;
    }
    return value;
}

void sioWriteCtrl16(u16 value)
{
    // Bit 4 is a one-time acknowledge and is not kept, so writing 0x0010 alone leaves 0 and resets
    // the port as well.
    sioCtrl = value & ~0x10;
    if (value & 0x10)
        sioStatus &= ~SIO_IRQ;
    if ((value & 0x40) || sioCtrl == 0) {
        sioPadState = PAD_IDLE;
        sioMcdState = MCD_IDLE;
        sioReplyPos = 0;
        sioStatus = 5;
        // Cancelled so that an interrupt from the abandoned exchange does not arrive after the
        // reset.
        iopEventCancel(IOP_EVENT_SIO);
    }
}
