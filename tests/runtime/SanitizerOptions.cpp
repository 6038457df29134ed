// Settings of the sanitizer build for this test program; unused otherwise.

// Requests too large for any machine (the allocation-failure tests) must fail
// with null instead of stopping the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

// The font configuration library keeps caches for the life of the process,
// which the leak check reports once the toolkit has shown a message box.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
