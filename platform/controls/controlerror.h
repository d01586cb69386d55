#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace controls {

// An error of a drive, folder or file list: the message is the text shown to the user.
class ControlError : public std::runtime_error {
public:
    explicit ControlError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Errors raised by user input inside a control (a double-click on a folder that has
// vanished, a drive chosen after it was unmounted) cannot be thrown through Qt's event
// handling. The control hands them to this handler instead; the application installs
// its error box here. Without a handler the error is written to stderr.
using ErrorHandler = std::function<void(const std::exception&)>;
void setErrorHandler(ErrorHandler handler);
void reportError(const std::exception& error);

// Runs action and reports an exception it throws; true when it succeeded.
bool runReportingErrors(const std::function<void()>& action);

} // namespace controls
