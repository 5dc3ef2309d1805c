/*
 * Implements the error object: each level formats its message, prefixed with the current subject
 * when set, and writes it as a record to a temporary log file. tellError, reportError and
 * askContinue also print one line to standard error; the last two show the runtime-error dialog.
 * failed records reports and aborts for hasFailed. VxErrorSubject sets a subject for its scope and
 * restores the earlier one.
 */
#include "engine/kernel/VxError.h"

#include "engine/kernel/VxDialog.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/VxString.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Formats into a MESSAGE_SIZE buffer, cut to MESSAGE_SIZE - 1 characters.
void formatMessage(char* buffer, const char* format, va_list args) VX_PRINTF_FORMAT(2, 0);
void formatMessage(char* buffer, const char* format, va_list args)
{
    vsnprintf(buffer, VxError::MESSAGE_SIZE, format ? format : "", args);
    buffer[VxError::MESSAGE_SIZE - 1] = '\0';
}
} // namespace

VxError::~VxError()
{
    vxCloseHandle(logFile);
    if (!logPath[0]) {
        return;
    }
    // An empty log is no news: it goes. One with records is worth pointing at.
    if (!wroteRecord) {
        vxDeleteFile(logPath);
    } else {
        fprintf(stderr, "Vexlin: the log of this run is %s\n", logPath);
    }
}

void VxError::setSubject(const char* path)
{
    subject[0] = '\0';
    if (!path) {
        return;
    }
    // Shown as the user types paths: a backslash is a separator.
    size_t i = 0;
    // At most 511 characters are copied so the terminator always fits; longer paths are cut.
    for (; path[i] && i + 1 < sizeof subject; ++i) {
        subject[i] = path[i] == '\\' ? '/' : path[i];
    }
    subject[i] = '\0';
}

void VxError::formatWithSubject(char* message, const char* format, va_list args)
{
    if (!subject[0]) {
        formatMessage(message, format, args);
        return;
    }
    char text[MESSAGE_SIZE];
    formatMessage(text, format, args);
    // Example: subject "data/a.xm" and text "bad header" give "data/a.xm: bad header".
    formatString(message, MESSAGE_SIZE, "%s: %s", subject, text);
}

// One line on standard error, for a user who started the program from a terminal.
void VxError::tellTerminal(const char* module, const char* message)
{
    char line[MESSAGE_SIZE];
    size_t length = 0;
    // Line breaks become spaces and a break right after a space is dropped, so "a\r\nb" prints as
    // "a b" on one line.
    for (const char* at = message; *at && length + 1 < sizeof line; ++at) {
        const bool lineBreak = *at == '\r' || *at == '\n';
        if (lineBreak && length > 0 && line[length - 1] == ' ') {
            continue;
        }
        line[length++] = lineBreak ? ' ' : *at;
    }
    line[length] = '\0';
    fprintf(stderr, "Vexlin: %s: %s\n", module ? module : "", line);
    fflush(stderr);
}

bool VxError::openLog()
{
    // Closing any earlier log first keeps a second openLog from leaving a handle open; the new
    // file's path replaces logPath.
    if (logFile != VX_INVALID_HANDLE) {
        vxCloseHandle(logFile);
        logFile = VX_INVALID_HANDLE;
    }
    logFile = vxCreateTemporaryFile("Vex", logPath, sizeof logPath);
    return logFile != VX_INVALID_HANDLE;
}

void VxError::writeRecord(const char* module, const char* message)
{
    char record[MESSAGE_SIZE];
    formatString(record, sizeof record, "Module: %s%s%s%s", module ? module : "", "\r\n", message, "\r\n");
    // A failed write has nowhere to be reported.
    vxWriteAll(logFile, record, strlen(record));
    // Set even when the write failed, so the destructor keeps the file and names it.
    wroteRecord = true;
}

int VxError::showDialog(bool resumable, const char* module, const char* message)
{
    char text[MESSAGE_SIZE];
    // The resumable text adds the Continue and Abort instruction; both put the message after a
    // blank line.
    if (resumable) {
        formatString(text, sizeof text,
            "A runtime error has occurred in module %s.%sFor more detailed information, see below.%s%s%s%s%s"
            "If you wish to attempt resuming the operation, click Continue. Or click Abort to cancel the operation.",
            module ? module : "", "\r\n", "\r\n", "\r\n", message, "\r\n", "\r\n");
    } else {
        formatString(text, sizeof text,
            "A runtime error has occurred in module %s.%sFor more detailed information, see below.%s%s%s",
            module ? module : "", "\r\n", "\r\n", "\r\n", message);
    }
    VxErrorDialog dialog(resumable, text);
    return dialog.run();
}

void VxError::logError(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatWithSubject(message, format, args);
    va_end(args);
    writeRecord(module, message);
}

void VxError::reportError(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatWithSubject(message, format, args);
    va_end(args);
    writeRecord(module, message);
    tellTerminal(module, message);
    // Set whether or not the dialog can be shown.
    failed = true;
    showDialog(false, module, message);
}

void VxError::tellError(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatWithSubject(message, format, args);
    va_end(args);
    writeRecord(module, message);
    tellTerminal(module, message);
}

bool VxError::askContinue(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatWithSubject(message, format, args);
    va_end(args);
    writeRecord(module, message);
    tellTerminal(module, message);
    // A dialog that cannot be shown gives -1, which counts as Abort.
    const bool resume = showDialog(true, module, message) == 1;
    failed = failed || !resume;
    return resume;
}

bool createError()
{
    if (gError) {
        return true;
    }
    VxError* error = new (std::nothrow) VxError;
    // Without a log file the object is discarded and gError stays null.
    if (!error || !error->openLog()) {
        delete error;
        return false;
    }
    gError = error;
    return true;
}

VxErrorSubject::VxErrorSubject(const char* path)
{
    if (!gError) {
        return;
    }
    if (const char* before = gError->getSubject()) {
        // Copied because, with VxError, getSubject points into the buffer that setSubject is about
        // to overwrite.
        formatString(previous, static_cast<uint32_t>(sizeof previous), "%s", before);
    }
    gError->setSubject(path);
}

VxErrorSubject::~VxErrorSubject()
{
    if (gError) {
        // An empty copy means no subject was set before, so the subject is cleared rather than set
        // to an empty string.
        gError->setSubject(previous[0] ? previous : nullptr);
    }
}
