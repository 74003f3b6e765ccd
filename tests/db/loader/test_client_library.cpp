// Stand-in client library for the loader tests: one entry point telling which build was loaded.
#ifdef _WIN32
#define DAU_EXPORT extern "C" __declspec(dllexport)
#else
#define DAU_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DAU_EXPORT int dau_library_tag() {
    return DAU_LIBRARY_TAG;
}
