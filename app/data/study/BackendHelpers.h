#pragma once

#include <QString>

#include <exception>
#include <string>
#include <vector>

#include "app/core/Future.h"

// Small helpers the parts of the local backend share.
namespace vamsu::app {

template <typename T>
Future<T> ready(T value) {
  return Future<T>::ready(std::move(value));
}

// Whether a failure is the cloud study still arriving.
bool isOnItsWay(std::exception_ptr e);
// Whether a failure is a study file larger than the storage reads.
bool isTooLarge(std::exception_ptr e);
// Whether a failure is an AppError with this text.
bool isAppErrorWith(std::exception_ptr e, const QString& text);
// The names of both lists, each once, in order of first appearance.
std::vector<std::string> joinNames(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace vamsu::app
