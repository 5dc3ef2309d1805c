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
}

bool VxError::openLog()
{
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
}

int VxError::showDialog(bool resumable, const char* module, const char* message)
{
    char text[MESSAGE_SIZE];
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
    formatMessage(message, format, args);
    va_end(args);
    writeRecord(module, message);
}

void VxError::reportError(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    writeRecord(module, message);
    showDialog(false, module, message);
}

bool VxError::askContinue(const char* module, const char* format, ...)
{
    char message[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    formatMessage(message, format, args);
    va_end(args);
    writeRecord(module, message);
    return showDialog(true, module, message) == 1;
}

bool createError()
{
    if (gError) {
        return true;
    }
    VxError* error = new (std::nothrow) VxError;
    if (!error || !error->openLog()) {
        delete error;
        return false;
    }
    gError = error;
    return true;
}
