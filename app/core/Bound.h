#pragma once

#include <QObject>
#include <QPointer>

#include <utility>

namespace vamsu::app {

namespace detail {

template <typename F>
class Bound {
 public:
  Bound(const QObject* context, F f) : context_(context), f_(std::move(f)) {}
  template <typename... Args>
  void operator()(Args&&... args) const {
    if (context_) f_(std::forward<Args>(args)...);
  }

 private:
  QPointer<const QObject> context_;
  mutable F f_;
};

template <typename F, typename R>
class BoundOr {
 public:
  BoundOr(const QObject* context, F f, R otherwise)
      : context_(context), f_(std::move(f)), otherwise_(std::move(otherwise)) {}
  template <typename... Args>
  R operator()(Args&&... args) const {
    if (!context_) return otherwise_;
    return f_(std::forward<Args>(args)...);
  }

 private:
  QPointer<const QObject> context_;
  mutable F f_;
  R otherwise_;
};

}  // namespace detail

// `f` bound to `context` on the UI thread: once `context` is destroyed, a
// call does nothing, as a connection to a destroyed receiver does not run.
// For callbacks that are not a future's step (`Future::then(context, f)`):
// timers, a callback another object keeps. Whatever `f` holds stays until
// the bound callable itself goes.
template <typename F>
detail::Bound<F> bound(const QObject* context, F f) {
  return detail::Bound<F>(context, std::move(f));
}

// The same for a callback that answers: once `context` is destroyed, a call
// answers `otherwise` (a step already done, say) and `f` is not run.
template <typename F, typename R>
detail::BoundOr<F, R> bound(const QObject* context, F f, R otherwise) {
  return detail::BoundOr<F, R>(context, std::move(f), std::move(otherwise));
}

}  // namespace vamsu::app
