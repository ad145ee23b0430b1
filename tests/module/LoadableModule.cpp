// A module that a test loads with dlopen, as gdk-pixbuf loads its image loaders.
extern "C" int loadableModuleAnswer() { return 42; }
