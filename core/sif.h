// The SIF DMA channels between the EE and the IOP: SIF1 cuts the EE's
// quadwords into packets and writes them straight into IOP memory.
#ifndef VORNA_CORE_SIF_H
#define VORNA_CORE_SIF_H

#include "platform/types.h"
#include "core/dmac.h"

// Leads every SIF1 packet in the EE's data.
struct SifPacketHeader {
    u32 address; // bits 0-23 IOP destination, bits 24-31 attribute
    u32 words;   // payload length in words, header not counted
    u32 unused[2];
};

enum : u32 {
    SIF_ATTR_IRQ = 0x40,  // interrupt the IOP and run it until it takes the packet
    SIF_ATTR_LAST = 0x80, // last packet: the IOP's SIF1 channel is no longer busy
};

// The packet writer's state between calls.
struct Sif1PacketState {
    u32 destination; // IOP address of the next word
    u32 expected;    // words still to come; 0 = the next word starts a header
    u32 attribute;
};
extern Sif1PacketState sif1Packet;

// 1 while the EE waits for IOP code to start its SIF1 channel.
extern s32 sif1WaitIop;

// IOP blocks one wait for the IOP may run before it is given up.
extern u32 sifIopWaitBlocks;

void sif0Dma(DmaChannelRegs *ch);
void sif1Dma(DmaChannelRegs *ch);
void sif2Dma(DmaChannelRegs *ch);

// Hands `count` words of one packet (from its header on, or its rest) to
// the IOP; used by sif1Dma.
void sif1WriteIop(const u32 *words, int count);

// A packet cut off by a machine reset does not outlive it.
void sifReset();

#endif
