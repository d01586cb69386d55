/*
 * Holds the single process-wide error handler and runs actions so that their std::exception errors
 * reach it instead of escaping.
 */
#include "controlerror.h"

#include <cstdio>

namespace controls {

namespace {
ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}
} // namespace

ControlError::ControlError(const QString& message) : std::runtime_error(message.toStdString()) {}

void setErrorHandler(ErrorHandler h) {
    handler() = std::move(h);
}

void reportError(const std::exception& error) {
    if (handler())
        handler()(error);
    else
        std::fprintf(stderr, "%s\n", error.what());
}

bool runReportingErrors(const std::function<void()>& action) {
    // Only std::exception is caught; anything else still reaches the caller.
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        reportError(e);
    }
    return false;
}

} // namespace controls
