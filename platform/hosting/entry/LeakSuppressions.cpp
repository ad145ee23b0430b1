// Leaks that LeakSanitizer is not to report: memory that libraries keep for the life of the
// process by design. Built into the programs and the tests, so that no suppressions file has to be
// read at exit, when a sandboxed program may read nothing outside its document.
extern "C" const char* __lsan_default_suppressions() {
    // Fontconfig's configuration and font sets, which Pango's default font map holds until exit.
    return "leak:libfontconfig.so\n";
}

// Quiet about the suppressions it used: what the programs print is part of their interface.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
