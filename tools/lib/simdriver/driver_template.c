/* The template DLL's entry point: there is no code to run, only the version block. */
int __stdcall DriverTemplateEntry(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
