// Sanitizer builds only: fontconfig, which cairo asks for fonts, keeps what it
// loads until the process ends and never frees it; LeakSanitizer would report
// that memory at every exit of a program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
