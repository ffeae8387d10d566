/* Decodes the intra picture that the host left at IPU_JOB_STREAM through
 * the IPU: the intra matrix and the stream go in by DMA (a chain of a ref
 * and an end tag), then for every slice the program reads the start code
 * and the slice header with fixed reads, decodes the slice's macroblocks
 * with one intra decode and drains them by DMA into IPU_JOB_OUTPUT. */
#include "guest.h"
#include "ipu_job.h"

#define IPU_CMD (*(volatile u32 *)0x10002000)
#define IPU_CTRL (*(volatile u32 *)0x10002010)
#define INTC_STAT (*(volatile u32 *)0x1000F000)
#define D_STAT (*(volatile u32 *)0x1000E010)
#define FROM_IPU_CHCR (*(volatile u32 *)0x1000B000)
#define FROM_IPU_MADR (*(volatile u32 *)0x1000B010)
#define FROM_IPU_QWC (*(volatile u32 *)0x1000B020)
#define TO_IPU_CHCR (*(volatile u32 *)0x1000B400)
#define TO_IPU_MADR (*(volatile u32 *)0x1000B410)
#define TO_IPU_QWC (*(volatile u32 *)0x1000B420)
#define TO_IPU_TADR (*(volatile u32 *)0x1000B430)

#define CTRL_RESET (1u << 30)
#define CTRL_START_CODE (1u << 15)
#define INTC_IPU (1u << 8)

enum { REF = 3, END = 7 };

static u32 tags[8] __attribute__((aligned(16)));

/* The 32 stream bits after `skip` more bits; the pointer moves by `skip`. */
static u32 fixed_read(u32 skip)
{
    IPU_CMD = 4u << 28 | skip;
    return IPU_CMD;
}

/* DMA reads memory behind the compiler's back: stores before a start
 * must not move past it. */
static inline void memory_barrier(void) { __asm__ volatile("sync.l" : : : "memory"); }

static void to_ipu(u32 address, u32 qwc)
{
    memory_barrier();
    TO_IPU_MADR = address;
    TO_IPU_QWC = qwc;
    TO_IPU_CHCR = 0x100;
}

int main(void)
{
    struct IpuJob *job = (struct IpuJob *)IPU_JOB_ADDRESS;
    u8 *out = (u8 *)IPU_JOB_OUTPUT;
    u32 mb_bytes = job->mbWidth * 1024;

    IPU_CTRL = CTRL_RESET;
    IPU_CTRL = job->ctrl;
    to_ipu((u32)job->matrix, 4);
    IPU_CMD = 5u << 28;

    tags[0] = job->streamQwc | REF << 28;
    tags[1] = IPU_JOB_STREAM;
    tags[4] = END << 28;
    memory_barrier();
    TO_IPU_QWC = 0;
    TO_IPU_TADR = (u32)tags;
    TO_IPU_CHCR = 0x104;
    if (TO_IPU_CHCR & 0x100) return job->error = 1;

    for (;;) {
        u32 code = fixed_read(0);
        if ((code >> 8) != 1) {
            job->stopCode = code;
            return job->error = 2;
        }
        u32 slice = code & 0xFF;
        if (slice < 1 || slice > 0xAF) {
            job->stopCode = code;
            break;
        }
        /* After the start code: the quantiser code, (MPEG-2) an optional
         * intra-slice word, extra-information bytes each behind a 1 bit,
         * their closing 0 bit, and the first address increment, which must
         * be 1: the slice starts its row. The intra decode skips them all. */
        u32 header = fixed_read(32);
        u32 quant = header >> 27;
        u32 used = 5;
        if (!job->mpeg1 && (header >> (31 - used) & 1)) used += 9;
        while (header >> (31 - used) & 1) {
            used += 9;
            if (used > 20) {
                header = fixed_read(used);
                used = 0;
            }
        }
        used++;
        if (!(header >> (31 - used) & 1)) return job->error = 3;
        used++;

        INTC_STAT = INTC_IPU;
        IPU_CMD = 1u << 28 | used | quant << 16 | (job->dctTypePresent ? 1u << 24 : 0);
        if (!(IPU_CTRL & CTRL_START_CODE)) return job->error = 4;
        if (INTC_STAT & INTC_IPU) job->interrupts++;

        u32 row = slice - 1;
        if (row >= job->mbHeight || (row + 1) * mb_bytes > IPU_JOB_MAX_OUTPUT) return job->error = 5;
        FROM_IPU_MADR = (u32)out + row * mb_bytes;
        FROM_IPU_QWC = mb_bytes / 16;
        FROM_IPU_CHCR = 0x100;
        memory_barrier();
        if (D_STAT & 0x8000) return job->error = 6;
        job->slices++;
    }
    return 0;
}
