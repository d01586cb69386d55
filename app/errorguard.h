#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// Every handler of a form is connected through guarded(): an exception that escapes the
// handler is caught at once, shown in the error box, and the event loop goes on. Nothing
// is thrown through Qt.
//
//     connect(FileBox, &TFileListBox::Click, this, guarded(this, &TForm1::FileBoxClick));
//     connect(Timer, &QTimer::timeout, this, guarded([this] { TimerTimer(); }));

// Shows the error box for error (TApplication::ShowException, or the same box with the
// program's title when there is no application object of ours).
void ShowException(const std::exception& error);
// The same for an exception that is not a std::exception.
void ShowUnknownException();

template <class F> class Guarded {
public:
    explicit Guarded(F f) : m_f(std::move(f)) {}

    // Declared only for the arguments f takes, so Qt can pass a signal's leading
    // arguments and drop the rest.
    template <class... A>
    auto operator()(A&&... args) const
        -> decltype(std::declval<F&>()(std::forward<A>(args)...), void()) {
        try {
            m_f(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowUnknownException();
        }
    }

private:
    mutable F m_f;
};

template <class F> Guarded<F> guarded(F f) {
    return Guarded<F>(std::move(f));
}

// A member handler of object, guarded.
template <class T, class R, class... P> auto guarded(T* object, R (T::*handler)(P...)) {
    return guarded([object, handler](P... args) { (object->*handler)(args...); });
}
