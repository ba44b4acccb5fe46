// VELMORA from start to exit: start-up, the loop of title screen, file list,
// browser, loading and view, and the exit sequence.
#pragma once

// Never returns: ends with exit code 0 after Esc in the browser, or with the
// run-time error report.
[[noreturn]] void run_velmora();
