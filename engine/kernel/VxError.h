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
    void tellError(const char* module, const char* format, ...) override VX_PRINTF_FORMAT(3, 4);
    bool askContinue(const char* module, const char* format, ...) override VX_PRINTF_FORMAT(3, 4);

    void setSubject(const char* path) override;
    const char* getSubject() const override { return subject[0] ? subject : nullptr; }
    bool hasFailed() const override { return failed; }

    static constexpr unsigned MESSAGE_SIZE = 2048;

private:
    void formatWithSubject(char* message, const char* format, va_list args) VX_PRINTF_FORMAT(3, 0);
    void writeRecord(const char* module, const char* message);
    static void tellTerminal(const char* module, const char* message);
    int showDialog(bool resumable, const char* module, const char* message);

    VxOsHandle logFile = VX_INVALID_HANDLE;
    char logPath[4096] = {};
    char subject[512] = {};
    bool wroteRecord = false;
    bool failed = false;
};

// Names a file in the error messages for the lifetime of the object; the
// subject before it comes back afterwards.
class VxErrorSubject {
public:
    explicit VxErrorSubject(const char* path);
    ~VxErrorSubject();
    VxErrorSubject(const VxErrorSubject&) = delete;
    VxErrorSubject& operator=(const VxErrorSubject&) = delete;

private:
    char previous[512] = {};
};

bool createError();
