#include "frontend/console.h"

#include <cstdarg>
#include <cstring>

#include <libintl.h>

#include "frontend/config.h"
#include "platform/output.h"

// The terminal stands in for the console window and is there from the
// start; conClose detaches from it and conOpen attaches again.
FILE *conOutput = stdout;

namespace {
bool conTitled = false;

// Formats into a 512-byte buffer: longer texts are cut at 511 characters.
size_t formatText(char (&text)[512], const char *format, va_list ap)
{
    int n = vsnprintf(text, sizeof text, format, ap);
    if (n < 0) {
        text[0] = '\0';
        return 0;
    }
    return (size_t)n < sizeof text ? (size_t)n : sizeof text - 1;
}
} // namespace

void conPrintf(const char *format, ...)
{
    if (!config.PsxOut || !conOutput)
        return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    size_t len = formatText(text, format, ap);
    va_end(ap);
    platformConsoleWriteTo(conOutput, text, len);
}

void guiMsgPrintf(const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    formatText(text, format, ap);
    va_end(ap);
    platformMessageBox(dgettext("vorna", "Vorna Msg"), text);
}

void conOpen()
{
    if (!conOutput)
        conOutput = stdout;
    if (!conTitled) {
        platformConsoleSetTitle(dgettext("vorna", "Ps2 Output"));
        conTitled = true;
    }
}

void conClose()
{
    conOutput = nullptr;
}
