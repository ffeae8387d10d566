// FPU (COP1) instruction handlers (no arguments; fields from eeRegs.code).
#ifndef VORNA_CORE_R5900_FPU_H
#define VORNA_CORE_R5900_FPU_H

// Sub-dispatchers below the main table's COP1 slot (eeIntCOP1).
void eeIntBC1(); // branches on C in all four forms
void eeIntCOP1_S();
void eeIntCOP1_W();

void eeIntMFC1();
void eeIntCFC1();
void eeIntMTC1();
void eeIntCTC1();
void eeIntBC1F();
void eeIntBC1T();
void eeIntBC1FL();
void eeIntBC1TL();
void eeIntADD_S();
void eeIntSUB_S();
void eeIntMUL_S();
void eeIntDIV_S();
void eeIntSQRT_S();
void eeIntABS_S();
void eeIntMOV_S();
void eeIntNEG_S();
void eeIntRSQRT_S();
void eeIntADDA_S();
void eeIntSUBA_S();
void eeIntMULA_S();
void eeIntMADD_S();
void eeIntMSUB_S();
void eeIntMADDA_S();
void eeIntMSUBA_S();
void eeIntCVT_W_S();
void eeIntMAX_S();
void eeIntMIN_S();
void eeIntC_F_S();
void eeIntC_EQ_S();
void eeIntC_LT_S();
void eeIntC_LE_S();
void eeIntCVT_S_W();

#endif
