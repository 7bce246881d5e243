// Fontconfig keeps a cache for the life of the process that the leak check
// would report at exit; it is not ours to free. (Programs that talk to the
// office take theirs from the office's test support.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
