// The program's entry: runs the stages once each, in order, and ends through dos_exit.
#pragma once

[[noreturn]] void run_installer();
