// The one dispatch through which every event handler of the module's windows runs, so that no
// exception ever crosses Qt's event loop. What happens to a failure is stated in
// Application.h; in short: Abort is dropped, anything else goes to the installed exception
// handler (or the default error box before one is installed), and a failure of that handler
// travels on to the host.
#pragma once

#include "platform/ui/Abort.h"
#include "platform/ui/UiExport.h"

#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace norva::ui {

// Runs handler under the dispatch. True when it returned normally; false when it failed or
// aborted, or did not run because a failure is pending. Never throws.
NORVA_UI_EXPORT bool dispatch(const std::function<void()> &handler) noexcept;

// Wraps callable so that every call runs it through dispatch(). The wrapper takes any
// arguments; callable gets them when it can take them, else it is called without arguments
// (so a handler of clicked(bool) may ignore the flag).
template<class F>
auto guarded(F callable)
{
    return [callable = std::move(callable)](auto &&...args) mutable {
        dispatch([&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                std::invoke(callable, std::forward<decltype(args)>(args)...);
            else
                std::invoke(callable);
        });
    };
}

// Connects signal of sender to handler, run through dispatch() in the thread of context and
// disconnected when context is destroyed.
template<class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       F handler)
{
    return QObject::connect(sender, signal, context, guarded(std::move(handler)));
}

} // namespace norva::ui
