#include "frontend/console.h"

#include <cstdarg>
#include <cstring>

#include "frontend/config.h"
#include "platform/output.h"

FILE *conOutput = nullptr;

void conPrintf(const char *format, ...)
{
    if (!config.PsxOut)
        return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    size_t len = (size_t)n < sizeof text ? (size_t)n : sizeof text - 1;
    platformConsoleWrite(text, len);
}

void guiMsgPrintf(const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    platformMessageBox("Vorna Msg", text);
}

void conOpen()
{
    if (!conOutput)
        conOutput = stdout;
}

void conClose()
{
    conOutput = nullptr;
}
