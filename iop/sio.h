// SIO and SIO2 ports as the hardware registers reach them, and the pad
// polls that the SIO and the HLE pad server share.
#ifndef VORNA_IOP_SIO_H
#define VORNA_IOP_SIO_H

#include "platform/types.h"

extern u16 sioStatus; // bit 0 ready, 1 reply byte available, 2 done, 9 interrupt
extern u16 sioMode;
extern u16 sioCtrl;   // & 0x2002: 0x0002 port 1, 0x2002 port 2
extern u16 sioBaud;

void sioWrite8(u8 value);
u8 sioRead8();
void sioWriteCtrl16(u16 value);
void sioInterrupt();

// The pad plugin of port 1 or 2: the first reply byte of an exchange, then
// the reply to each byte sent. 0xFF (nothing connected) without a plugin.
u8 padStartPoll(u32 port);
u8 padPoll(u32 port, u8 value);

extern u32 sio2Send3[16];
extern u32 sio2Send1[4];
extern u32 sio2Send2[4];
extern u32 sio2Ctrl;

void sio2WriteFifo(u8 value);
u8 sio2ReadFifo();
void sio2WriteCtrl(u32 value);
void sio2WriteSend1(u32 i, u32 v);
void sio2WriteSend2(u32 i, u32 v);
void sio2WriteSend3(u32 i, u32 v);
void sio2DmaIn(u32 madr, u32 bcr, u32 chcr);
void sio2DmaOut(u32 madr, u32 bcr, u32 chcr);

#endif
