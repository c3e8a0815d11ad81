# Cross-compiles for 64-bit Windows with MinGW-w64's compilers (the POSIX-thread
# variant, for std::thread). Every program is static, so that it needs only
# Windows' own DLLs, and runs here under Wine through tools/wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# The libraries that cmake/windows_libraries installed, and nothing else of this machine.
set(QUILLGATE_WINDOWS_LIBRARIES "${CMAKE_CURRENT_LIST_DIR}/../build/windows/libraries"
    CACHE PATH "Where the Windows build's libraries are installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLGATE_WINDOWS_LIBRARIES)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${QUILLGATE_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${QUILLGATE_WINDOWS_LIBRARIES}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Windows 10 or later; windows.h without its min and max macros.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWIN32_LEAN_AND_MEAN -DNOMINMAX")
# Every program carries the manifest that makes UTF-8 its code page (from
# cmake/windows_libraries, which builds it and so goes without).
set(QUILLGATE_WINDOWS_MANIFEST "${QUILLGATE_WINDOWS_LIBRARIES}/lib/utf8_code_page.o"
    CACHE FILEPATH "The compiled manifest linked into every program")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLGATE_WINDOWS_MANIFEST)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${QUILLGATE_WINDOWS_MANIFEST}")
# The system libraries of every program: the socket layer's with the usual ones.
set(CMAKE_CXX_STANDARD_LIBRARIES "-lws2_32 -lmswsock -lshell32 -lole32 -luuid -ladvapi32 -luser32 -lkernel32"
    CACHE STRING "Libraries linked into every program")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine)
