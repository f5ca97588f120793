// The failure an action raises; a test failure when it raises none.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/failure.h"

namespace meridox::test {

inline Failure failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure raised";
  return {};
}

}  // namespace meridox::test
