// A tiny library the binding tests open: it exports one C function.
extern "C" __attribute__((visibility("default"))) int probe_answer() { return 42; }
