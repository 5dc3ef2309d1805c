#pragma once
// Error reporting: every record goes to the run's log file; reportError and
// askContinue also show the runtime-error dialog. Outside text (a library's
// message, a file name) must go in through "%s", never as the format.

#define VX_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))

class IVxError {
public:
    virtual ~IVxError() = default;
    virtual void logError(const char* module, const char* format, ...) VX_PRINTF_FORMAT(3, 4) = 0;
    virtual void reportError(const char* module, const char* format, ...) VX_PRINTF_FORMAT(3, 4) = 0;
    // The log and one line on standard error, no dialog: for a failure the
    // user at work must hear of but need not answer, the show going on.
    virtual void tellError(const char* module, const char* format, ...) VX_PRINTF_FORMAT(3, 4) = 0;
    // True for Continue; Abort and a dialog that cannot be shown give false.
    virtual bool askContinue(const char* module, const char* format, ...) VX_PRINTF_FORMAT(3, 4) = 0;
    // The file being loaded, named in every message until cleared with null:
    // a library's error text rarely says which file it was reading.
    virtual void setSubject(const char* path) { (void)path; }
    virtual const char* getSubject() const { return nullptr; }
    // Whether the user was told of an error (a report, or an ask answered Abort).
    virtual bool hasFailed() const { return false; }
};
