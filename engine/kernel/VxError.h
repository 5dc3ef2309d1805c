#pragma once
// The error object: a log file per run in the temporary folder, and the
// runtime-error dialog for the two interactive levels.

#include "engine/kernel/IVxError.h"
#include "platform/os/VxOsFile.h"

#include <cstdarg>

class VxError : public IVxError {
public:
    VxError() = default;
    ~VxError() override;

    // Creates a new log file; false when the temporary folder cannot take one.
    bool openLog();
    const char* getLogPath() const { return logPath; }

    void logError(const char* module, const char* format, ...) override VX_PRINTF_FORMAT(3, 4);
    void reportError(const char* module, const char* format, ...) override VX_PRINTF_FORMAT(3, 4);
    bool askContinue(const char* module, const char* format, ...) override VX_PRINTF_FORMAT(3, 4);

    static constexpr unsigned MESSAGE_SIZE = 2048;

private:
    void writeRecord(const char* module, const char* message);
    int showDialog(bool resumable, const char* module, const char* message);

    VxOsHandle logFile = VX_INVALID_HANDLE;
    char logPath[4096] = {};
};

bool createError();
