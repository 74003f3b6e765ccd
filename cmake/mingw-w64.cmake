# Cross-build for 32-bit Windows with mingw-w64 (posix threads: the win32 flavour lacks std::thread).
# 32-bit because the shops' Firebird and MySQL client DLLs are 32-bit, and a process loads only DLLs
# of its own width.
# Programs and DLLs carry the mingw runtime statically, so they run with no DLLs beside them. With
# DAU_SHARED_RUNTIME=ON (used for Qt itself and for programs linked against that Qt) the runtime
# DLLs are shared instead, so one C++ runtime serves the whole process.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# DAU_WIN_PREFIXES: the cross-built dependencies (libcurl, Qt) found like the toolchain's own.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${DAU_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DAU_SHARED_RUNTIME DAU_WIN_PREFIXES)
if(NOT DAU_SHARED_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
    # 32-bit mingw's exception handling otherwise makes every DLL need libgcc_s_dw2-1.dll.
    set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
    set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()
