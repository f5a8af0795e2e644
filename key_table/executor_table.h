// The key table: every key function a program line or the keyboard can run,
// those of the engine and those of the financial functions, bound to the
// key sequences that run them.
#pragma once

#include <span>

#include "engine/executor.h"

namespace KeyTable {

std::span<const Executor::Row> Rows();

// Installs Rows() as the engine's table (Executor::InstallTable); every
// program that presses keys or runs program lines calls it at its start.
void Install();

} // namespace KeyTable
