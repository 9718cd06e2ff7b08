#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>

class Messages;

// The one boundary every event handler runs inside. An error escaping a
// handler ends it there; a platform error (or any other) is shown once by
// the default error report, and the program goes on with the next event.
// Handlers that call other handlers directly let an error pass through, so
// that it ends the caller too.
class HandlerGuard {
public:
    // An error the handler has already shown the user: it still ends the
    // handler (and the handlers that called it), without a second report.
    struct Shown : std::exception {
        const char *what() const noexcept override { return "shown"; }
    };

    explicit HandlerGuard(Messages &messages) : m_messages(messages) {}

    // Runs `handler`; false when it ended by an error.
    bool run(const std::function<void()> &handler);

    // Every emission of `signal` runs `handler` inside the boundary. A
    // handler takes the signal's arguments or none.
    template <typename Sender, typename Signal, typename Handler>
    void bind(Sender *sender, Signal signal, QObject *context, Handler handler)
    {
        // Chosen here, once: a call that fits no arguments of the signal
        // must not stand in the forwarding lambda's body at all, or clang
        // rejects the body before any signal calls it.
        if constexpr (std::is_invocable_v<const Handler &>) {
            QObject::connect(sender, signal, context, [this, handler] { run([&] { handler(); }); });
        } else {
            QObject::connect(sender, signal, context, [this, handler](const auto &...args) {
                run([&] { handler(args...); });
            });
        }
    }

private:
    Messages &m_messages;
};
