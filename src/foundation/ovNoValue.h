#pragma once

#include <cstdint>

// The marker of a number that has no value: absent numbers of stored objects, ratio operands,
// plan values and row values.
constexpr int32_t NoValue = -9876543;
constexpr double NoValueFloat = -9876543.0;
