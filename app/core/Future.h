#pragma once

#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vamsu::app {

// The value of a step that answers nothing but that it is done.
struct Done {};

template <typename T>
class Future;

namespace detail {

template <typename T>
struct FutureState {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
  std::vector<std::function<void(const FutureState&)>> listeners;

  void settle() {
    done = true;
    auto waiting = std::move(listeners);
    listeners.clear();
    for (auto& listener : waiting) listener(*this);
  }
};

template <typename U>
struct Unwrap {
  using type = U;
};
template <typename U>
struct Unwrap<Future<U>> {
  using type = U;
};

}  // namespace detail

// The outcome of a step that may finish later, on the UI thread: a value or
// a failure (an exception). Listeners run when it settles, in the order they
// were added; one added after that runs at once. Everything happens on one
// thread, so there are no locks. A step that touches an object that may be
// destroyed meanwhile is bound to it (`then(context, f)`, `listen(context,
// f)`, `recover(context, f)`) and is dropped with it.
template <typename T>
class Future {
 public:
  using State = detail::FutureState<T>;

  Future() : state_(std::make_shared<State>()) {}

  static Future ready(T value) {
    Future f;
    f.state_->value.emplace(std::move(value));
    f.state_->done = true;
    return f;
  }
  static Future failed(std::exception_ptr error) {
    Future f;
    f.state_->error = std::move(error);
    f.state_->done = true;
    return f;
  }
  template <typename E>
  static Future failedWith(E error) {
    return failed(std::make_exception_ptr(std::move(error)));
  }

  bool isDone() const { return state_->done; }
  bool hasValue() const { return state_->done && !state_->error; }
  const T& value() const { return *state_->value; }
  std::exception_ptr error() const { return state_->error; }

  // Runs `listener(value or nullptr, failure)` when settled.
  void listen(std::function<void(const T*, std::exception_ptr)> listener) const {
    auto wrapped = [listener = std::move(listener)](const State& s) {
      listener(s.error ? nullptr : &*s.value, s.error);
    };
    if (state_->done) {
      wrapped(*state_);
    } else {
      state_->listeners.push_back(std::move(wrapped));
    }
  }

  // The same, bound to `context` on the UI thread: once `context` is
  // destroyed the listener is dropped and never runs, as a connection to a
  // destroyed receiver is. Whatever the listener holds goes with it.
  void listen(const QObject* context, std::function<void(const T*, std::exception_ptr)> listener) const {
    listen([context = QPointer<const QObject>(context), listener = std::move(listener)](
               const T* value, std::exception_ptr error) mutable {
      if (!context) {
        listener = nullptr;
        return;
      }
      listener(value, error);
    });
  }

  // The next step with the value: `f(const T&)` answers a value or a
  // future. A failure skips `f`; a throw in `f` becomes the failure.
  template <typename F>
  auto then(F f) const -> Future<typename detail::Unwrap<std::invoke_result_t<F, const T&>>::type> {
    using U = typename detail::Unwrap<std::invoke_result_t<F, const T&>>::type;
    Future<U> next;
    listen(step(next, std::move(f)));
    return next;
  }

  // The same, bound to `context`: once `context` is destroyed, `f` is
  // dropped without running and the next step never settles, so nothing
  // after it runs either. This is how a step that touches an object of the
  // UI (a store part, a screen) waits: no flag of its own says whether that
  // object still lives.
  template <typename F>
  auto then(const QObject* context, F f) const
      -> Future<typename detail::Unwrap<std::invoke_result_t<F, const T&>>::type> {
    using U = typename detail::Unwrap<std::invoke_result_t<F, const T&>>::type;
    Future<U> next;
    listen(context, step(next, std::move(f)));
    return next;
  }

  // The same outcome, except that a failure goes through `f(failure)`,
  // which answers a value or a future of the same type (or throws).
  template <typename F>
  Future recover(F f) const {
    Future next;
    listen(rescue(next, std::move(f)));
    return next;
  }

  // The same, bound to `context` as `then(context, f)` is.
  template <typename F>
  Future recover(const QObject* context, F f) const {
    Future next;
    listen(context, rescue(next, std::move(f)));
    return next;
  }

  // Runs `f()` once settled, either way, and keeps the outcome.
  template <typename F>
  Future always(F f) const {
    Future next;
    listen([next, f = std::move(f)](const T* value, std::exception_ptr error) mutable {
      try {
        f();
      } catch (...) {
        if (!error) error = std::current_exception();
      }
      if (error) {
        next.fail(error);
      } else {
        next.complete(*value);
      }
    });
    return next;
  }

  // Done when settled, whether it failed or not.
  Future<Done> settled() const {
    Future<Done> next;
    listen([next](const T*, std::exception_ptr) mutable { next.complete(Done{}); });
    return next;
  }

  // The promise side: settles this future once; later calls are ignored.
  void complete(T value) const {
    if (state_->done) return;
    state_->value.emplace(std::move(value));
    state_->settle();
  }
  void fail(std::exception_ptr error) const {
    if (state_->done) return;
    state_->error = std::move(error);
    state_->settle();
  }
  void forward(const Future& to) const {
    listen([to](const T* value, std::exception_ptr error) {
      if (error) {
        to.fail(error);
      } else {
        to.complete(*value);
      }
    });
  }

 private:
  template <typename U, typename F>
  static auto step(Future<U> next, F f) {
    using R = std::invoke_result_t<F, const T&>;
    return [next, f = std::move(f)](const T* value, std::exception_ptr error) mutable {
      if (error) {
        next.fail(error);
        return;
      }
      try {
        if constexpr (std::is_same_v<R, Future<U>>) {
          f(*value).forward(next);
        } else {
          next.complete(f(*value));
        }
      } catch (...) {
        next.fail(std::current_exception());
      }
    };
  }

  template <typename F>
  static auto rescue(Future next, F f) {
    using R = std::invoke_result_t<F, std::exception_ptr>;
    return [next, f = std::move(f)](const T* value, std::exception_ptr error) mutable {
      if (!error) {
        next.complete(*value);
        return;
      }
      try {
        if constexpr (std::is_same_v<R, Future<T>>) {
          f(error).forward(next);
        } else {
          next.complete(f(error));
        }
      } catch (...) {
        next.fail(std::current_exception());
      }
    };
  }

  std::shared_ptr<State> state_;
};

inline Future<Done> done() { return Future<Done>::ready(Done{}); }

}  // namespace vamsu::app
