// Console trace lines and error message boxes.
#ifndef VORNA_FRONTEND_CONSOLE_H
#define VORNA_FRONTEND_CONSOLE_H

#include <cstdio>

extern FILE *conOutput;

void conPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void guiMsgPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void conOpen();
void conClose();

#endif
