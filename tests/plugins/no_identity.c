/* A shared object that is no plugin: it lacks the KTRA exports. */
__attribute__((visibility("default"))) int notAPlugin(void) { return 0; }
