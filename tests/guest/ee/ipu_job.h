/* What the test host leaves for the ipu_decode guest program, and what the
 * program leaves for it, at fixed addresses outside the program's image. */
#ifndef VORNA_IPU_JOB_H
#define VORNA_IPU_JOB_H

#define IPU_JOB_ADDRESS 0x00800000u
#define IPU_JOB_STREAM 0x00810000u   /* slices of one picture, up to 1 MiB */
#define IPU_JOB_OUTPUT 0x00A00000u   /* macroblocks in decode order */
#define IPU_JOB_MAX_OUTPUT 0x00400000u

struct IpuJob {
    /* from the host */
    unsigned int ctrl;           /* IPU ctrl: DC precision, scan, VLC, quantiser, MPEG-1 */
    unsigned int dctTypePresent; /* the picture codes a DCT type per macroblock */
    unsigned int mbWidth, mbHeight;
    unsigned int streamQwc;
    unsigned int mpeg1;
    unsigned int pad[2];
    unsigned char matrix[64]; /* intra matrix in the IPU's order */
    /* from the program */
    unsigned int slices;
    unsigned int stopCode; /* the start code after the last slice */
    unsigned int error;    /* 0, or where the program gave up */
    unsigned int interrupts;
};

#endif
