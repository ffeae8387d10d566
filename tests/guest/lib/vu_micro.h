/* Micro instruction words for the vector units, built from their fields.
   GNU as has no micro-mode mnemonics, so the tests write each word through
   these macros. Plain C preprocessor: usable from C, C++ and .S files. */
#ifndef VORNA_VU_MICRO_H
#define VORNA_VU_MICRO_H

/* Destination lanes: x at bit 24 ... w at bit 21. */
#define VU_X 8
#define VU_Y 4
#define VU_Z 2
#define VU_W 1
#define VU_XYZW 15

/* Flag bits of the upper word. */
#define VU_IBIT 0x80000000
#define VU_EBIT 0x40000000
#define VU_MBIT 0x20000000
#define VU_DBIT 0x10000000
#define VU_TBIT 0x08000000

/* No argument is masked, so each must fit its field: dest 0-15, the registers 0-31. A register
   number of 32 in fs would set the lowest bit of ft. Example: dest VU_X, ft 1, fs 2, fd 3 gives
   0x01000000 | 0x10000 | 0x1000 | 0xC0 = 0x010110C0. */
#define VU_FIELDS(dest, ft, fs, fd) (((dest) << 21) | ((ft) << 16) | ((fs) << 11) | ((fd) << 6))

/* Upper: slot by bits 0-5; upperSub entry by bits 6-10 and table by 0-1. */
#define VU_UPPER(op, dest, fd, fs, ft) (VU_FIELDS(dest, ft, fs, fd) | (op))
/* The entry takes the place of fd, so these operations have no fd operand: their results go to the
   accumulator, ft or the flags. The table must be 0-3, as it fills the low two bits of slots
   60-63. */
#define VU_UPPER_SUB(entry, table, dest, fs, ft) (VU_FIELDS(dest, ft, fs, entry) | 60 | (table))
/* Entry 11, table 3 with empty register fields: 11 << 6 is 0x2C0, and 60 | 3 is 0x3F. */
#define VU_NOP 0x000002FF

/* bc is a lane number, 0 for x to 3 for w, not a VU_X style mask. It is added to the slot base, so
   4 here would already encode a VU_SUBbc. */
#define VU_ADDbc(bc, dest, fd, fs, ft) VU_UPPER(0 + (bc), dest, fd, fs, ft)
#define VU_SUBbc(bc, dest, fd, fs, ft) VU_UPPER(4 + (bc), dest, fd, fs, ft)
#define VU_MADDbc(bc, dest, fd, fs, ft) VU_UPPER(8 + (bc), dest, fd, fs, ft)
#define VU_MULbc(bc, dest, fd, fs, ft) VU_UPPER(24 + (bc), dest, fd, fs, ft)
#define VU_MULq(dest, fd, fs) VU_UPPER(28, dest, fd, fs, 0)
#define VU_MAXi(dest, fd, fs) VU_UPPER(29, dest, fd, fs, 0)
#define VU_MULi(dest, fd, fs) VU_UPPER(30, dest, fd, fs, 0)
#define VU_ADDq(dest, fd, fs) VU_UPPER(32, dest, fd, fs, 0)
#define VU_ADDi(dest, fd, fs) VU_UPPER(34, dest, fd, fs, 0)
#define VU_ADD(dest, fd, fs, ft) VU_UPPER(40, dest, fd, fs, ft)
#define VU_MADD(dest, fd, fs, ft) VU_UPPER(41, dest, fd, fs, ft)
#define VU_MUL(dest, fd, fs, ft) VU_UPPER(42, dest, fd, fs, ft)
#define VU_MAX(dest, fd, fs, ft) VU_UPPER(43, dest, fd, fs, ft)
#define VU_SUB(dest, fd, fs, ft) VU_UPPER(44, dest, fd, fs, ft)
#define VU_MSUB(dest, fd, fs, ft) VU_UPPER(45, dest, fd, fs, ft)
/* The outer product has no w result: the mask is fixed at 15 - 1 = 14, xyz. */
#define VU_OPMSUB(fd, fs, ft) VU_UPPER(46, VU_XYZW - VU_W, fd, fs, ft)
#define VU_MINI(dest, fd, fs, ft) VU_UPPER(47, dest, fd, fs, ft)
#define VU_ADDAbc(bc, dest, fs, ft) VU_UPPER_SUB(0, bc, dest, fs, ft)
#define VU_MADDAbc(bc, dest, fs, ft) VU_UPPER_SUB(2, bc, dest, fs, ft)
/* n is the count of fraction bits, 0, 4, 12 or 15; any other value falls through to table 3, the
   same as 15. The destination is ft, since the entry occupies fd. */
#define VU_ITOF(n, dest, ft, fs) VU_UPPER_SUB(4, ((n) == 0 ? 0 : (n) == 4 ? 1 : (n) == 12 ? 2 : 3), dest, fs, ft)
#define VU_FTOI(n, dest, ft, fs) VU_UPPER_SUB(5, ((n) == 0 ? 0 : (n) == 4 ? 1 : (n) == 12 ? 2 : 3), dest, fs, ft)
#define VU_MULAbc(bc, dest, fs, ft) VU_UPPER_SUB(6, bc, dest, fs, ft)
#define VU_ABS(dest, ft, fs) VU_UPPER_SUB(7, 1, dest, fs, ft)
#define VU_CLIP(fs, ft) VU_UPPER_SUB(7, 3, VU_XYZW - VU_W, fs, ft)
#define VU_ADDAi(dest, fs) VU_UPPER_SUB(8, 2, dest, fs, 0)
#define VU_MADDAi(dest, fs) VU_UPPER_SUB(8, 3, dest, fs, 0)
#define VU_ADDA(dest, fs, ft) VU_UPPER_SUB(10, 0, dest, fs, ft)
#define VU_MADDA(dest, fs, ft) VU_UPPER_SUB(10, 1, dest, fs, ft)
#define VU_MULA(dest, fs, ft) VU_UPPER_SUB(10, 2, dest, fs, ft)
#define VU_OPMULA(fs, ft) VU_UPPER_SUB(11, 2, VU_XYZW - VU_W, fs, ft)

/* Lower: slot by bits 25-31; slot 64 leads to lowerSpecial by bits 0-5,
   whose slots 60-63 lead to lowerSub (entry bits 6-10, table bits 0-1). */
#define VU_LOWER(op, dest, ft, fs) (((op) << 25) | VU_FIELDS(dest, ft, fs, 0))
#define VU_SPECIAL(funct, dest, ft, fs, fd) (0x80000000 | VU_FIELDS(dest, ft, fs, fd) | (funct))
#define VU_SUB_OP(entry, table, dest, ft, fs) VU_SPECIAL(60 + (table), dest, ft, fs, entry)

/* Masking lets a negative offset through as two's complement: -1 becomes 0x7FF. Bits 0-10 are free
   because VU_LOWER passes 0 for fd and sets no low slot bits. */
#define VU_IMM11(v) ((v) & 0x7FF)
#define VU_LQ(dest, ft, is, imm) (VU_LOWER(0, dest, ft, is) | VU_IMM11(imm))
/* The stored register goes in the fs field and the address register in the ft field, the reverse
   of VU_LQ. */
#define VU_SQ(dest, fs, it, imm) (VU_LOWER(1, dest, it, fs) | VU_IMM11(imm))
#define VU_ILW(dest, it, is, imm) (VU_LOWER(4, dest, it, is) | VU_IMM11(imm))
#define VU_ISW(dest, it, is, imm) (VU_LOWER(5, dest, it, is) | VU_IMM11(imm))
/* imm15: bits 11-14 of the immediate sit at bits 21-24 of the word. */
#define VU_IMM15(v) (((((v)) >> 11) & 0xF) << 21 | ((v) & 0x7FF))
/* dest is 0 so that bits 21-24 can take the top of the immediate: 0x1234 splits into 2 << 21 and
   0x234, giving 0x00400234. The field is unsigned, so a decrease needs VU_ISUBIU. */
#define VU_IADDIU(it, is, imm) (VU_LOWER(8, 0, it, is) | VU_IMM15(imm))
#define VU_ISUBIU(it, is, imm) (VU_LOWER(9, 0, it, is) | VU_IMM15(imm))
#define VU_FCEQ(imm24) (VU_LOWER(16, 0, 0, 0) | ((imm24) & 0xFFFFFF))
#define VU_FCSET(imm24) (VU_LOWER(17, 0, 0, 0) | ((imm24) & 0xFFFFFF))
#define VU_FCAND(imm24) (VU_LOWER(18, 0, 0, 0) | ((imm24) & 0xFFFFFF))
#define VU_FCOR(imm24) (VU_LOWER(19, 0, 0, 0) | ((imm24) & 0xFFFFFF))
#define VU_FSEQ(it, imm12) (VU_LOWER(20, 0, it, 0) | ((imm12) & 0xFFF))
#define VU_FSSET(imm12) (VU_LOWER(21, 0, 0, 0) | ((imm12) & 0xFFF))
#define VU_FSAND(it, imm12) (VU_LOWER(22, 0, it, 0) | ((imm12) & 0xFFF))
#define VU_FSOR(it, imm12) (VU_LOWER(23, 0, it, 0) | ((imm12) & 0xFFF))
#define VU_FMEQ(it, is) VU_LOWER(24, 0, it, is)
#define VU_FMAND(it, is) VU_LOWER(26, 0, it, is)
#define VU_FMOR(it, is) VU_LOWER(27, 0, it, is)
#define VU_FCGET(it) VU_LOWER(28, 0, it, 0)
/* Branch offsets count 8-byte instruction pairs from the one after the branch: -1 targets the
   branch itself, 1 the pair after the delay slot. */
#define VU_B(imm) (VU_LOWER(32, 0, 0, 0) | VU_IMM11(imm))
#define VU_BAL(it, imm) (VU_LOWER(33, 0, it, 0) | VU_IMM11(imm))
#define VU_JR(is) VU_LOWER(36, 0, 0, is)
#define VU_JALR(it, is) VU_LOWER(37, 0, it, is)
#define VU_IBEQ(it, is, imm) (VU_LOWER(40, 0, it, is) | VU_IMM11(imm))
#define VU_IBNE(it, is, imm) (VU_LOWER(41, 0, it, is) | VU_IMM11(imm))
#define VU_IBLTZ(is, imm) (VU_LOWER(44, 0, 0, is) | VU_IMM11(imm))
#define VU_IBGTZ(is, imm) (VU_LOWER(45, 0, 0, is) | VU_IMM11(imm))
#define VU_IBLEZ(is, imm) (VU_LOWER(46, 0, 0, is) | VU_IMM11(imm))
#define VU_IBGEZ(is, imm) (VU_LOWER(47, 0, 0, is) | VU_IMM11(imm))

/* id takes the fd place, and the sources swap on the way: is lands in fs, it in ft. For VU_ISUB
   the order matters, as it computes is - it. */
#define VU_IADD(id, is, it) VU_SPECIAL(48, 0, it, is, id)
#define VU_ISUB(id, is, it) VU_SPECIAL(49, 0, it, is, id)
/* The immediate sits in the fd place and is signed, so -16 to 15 fit; -1 becomes 0x1F. */
#define VU_IADDI(it, is, imm5) VU_SPECIAL(50, 0, it, is, (imm5) & 0x1F)
#define VU_IAND(id, is, it) VU_SPECIAL(52, 0, it, is, id)
#define VU_IOR(id, is, it) VU_SPECIAL(53, 0, it, is, id)

#define VU_MOVE(dest, ft, fs) VU_SUB_OP(12, 0, dest, ft, fs)
#define VU_MR32(dest, ft, fs) VU_SUB_OP(12, 1, dest, ft, fs)
#define VU_LQI(dest, ft, is) VU_SUB_OP(13, 0, dest, ft, is)
#define VU_SQI(dest, fs, it) VU_SUB_OP(13, 1, dest, it, fs)
#define VU_LQD(dest, ft, is) VU_SUB_OP(13, 2, dest, ft, is)
#define VU_SQD(dest, fs, it) VU_SUB_OP(13, 3, dest, it, fs)
/* fsf at bits 21-22, ftf at bits 23-24. */
#define VU_DIV(fs, fsf, ft, ftf) VU_SUB_OP(14, 0, ((ftf) << 2) | (fsf), ft, fs)
#define VU_SQRT(ft, ftf) VU_SUB_OP(14, 1, (ftf) << 2, ft, 0)
#define VU_RSQRT(fs, fsf, ft, ftf) VU_SUB_OP(14, 2, ((ftf) << 2) | (fsf), ft, fs)
#define VU_WAITQ VU_SUB_OP(14, 3, 0, 0, 0)
/* MTIR: the integer destination at bits 11-15, the float at 16-20. */
#define VU_MTIR(vi, vf, lane) VU_SUB_OP(15, 0, (lane) << 2, vf, vi)
#define VU_MFIR(dest, ft, is) VU_SUB_OP(15, 1, dest, ft, is)
#define VU_ILWR(dest, it, is) VU_SUB_OP(15, 2, dest, it, is)
#define VU_ISWR(dest, it, is) VU_SUB_OP(15, 3, dest, it, is)
#define VU_RNEXT(dest, ft) VU_SUB_OP(16, 0, dest, ft, 0)
#define VU_RGET(dest, ft) VU_SUB_OP(16, 1, dest, ft, 0)
/* fsf goes in unshifted as dest, so it lands on bits 21-22; it is a lane number from 0 to 3, not a
   mask. */
#define VU_RINIT(fs, fsf) VU_SUB_OP(16, 2, fsf, 0, fs)
#define VU_RXOR(fs, fsf) VU_SUB_OP(16, 3, fsf, 0, fs)
#define VU_MFP(dest, ft) VU_SUB_OP(25, 0, dest, ft, 0)
#define VU_XTOP(it) VU_SUB_OP(26, 0, 0, it, 0)
#define VU_XITOP(it) VU_SUB_OP(26, 1, 0, it, 0)
#define VU_XGKICK(is) VU_SUB_OP(27, 0, 0, 0, is)
#define VU_ESADD(fs) VU_SUB_OP(28, 0, 0, 0, fs)
#define VU_ELENG(fs) VU_SUB_OP(28, 2, 0, 0, fs)
#define VU_EATANxy(fs) VU_SUB_OP(29, 0, 0, 0, fs)
#define VU_ESUM(fs) VU_SUB_OP(29, 2, 0, 0, fs)
#define VU_ESQRT(fs, fsf) VU_SUB_OP(30, 0, fsf, 0, fs)
#define VU_ERSQRT(fs, fsf) VU_SUB_OP(30, 1, fsf, 0, fs)
#define VU_ERCPR(fs, fsf) VU_SUB_OP(30, 2, fsf, 0, fs)
#define VU_ESIN(fs, fsf) VU_SUB_OP(31, 0, fsf, 0, fs)
#define VU_EEXP(fs, fsf) VU_SUB_OP(31, 2, fsf, 0, fs)

#endif
