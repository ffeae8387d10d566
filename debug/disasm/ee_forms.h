// What the two halves of the assembler-syntax EE disassembler share: the
// form renderer and the dispatchers of one half that the other reaches.
#ifndef VORNA_DEBUG_DISASM_EE_FORMS_H
#define VORNA_DEBUG_DISASM_EE_FORMS_H

#include "debug/disasm/disasm.h"

// One slot: a form (the text with $-operands, see disEeRender) or, when
// sub is set, the table that decodes further.
struct DisEeSlot {
    const char *form;
    DisEeFormatter sub = nullptr;
};

// Writes form into out (DIS_EE_TEXT_SIZE bytes) with its operands taken
// from eeRegs.code: $d $s $t GPR rd rs rt; $D $S $T FPR fd fs ft; $1 $2 $3
// VF fd fs ft; $c COP0 rd; $f FCR rd; $v VI rd; $i imm16; $a sa; $m
// imm16(rs); $b branch target; $j jump target; $e destination mask.
void disEeRender(char *out, const char *form);
// Renders slot index of a table, or goes on into its sub-table.
void disEeSlot(char *out, const DisEeSlot *table, u32 index);

void disEeCOP2(char *out);
void disEeMMI(char *out);

#endif
