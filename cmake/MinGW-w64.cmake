# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLFEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLFEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLFEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLFEN_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW tree and from the static libraries that
# tools/windows/build-deps.sh builds (QUILLFEN_WINDOWS_DEPS); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLFEN_MINGW_TRIPLE} ${QUILLFEN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLFEN_WINDOWS_DEPS)

# JUCE is the build machine's: its CMake support and its helper juceaide run there, and
# its modules are sources.
file(GLOB QUILLFEN_JUCE_CONFIG /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
if(QUILLFEN_JUCE_CONFIG)
    list(GET QUILLFEN_JUCE_CONFIG 0 QUILLFEN_JUCE_CONFIG)
    get_filename_component(JUCE_DIR ${QUILLFEN_JUCE_CONFIG} DIRECTORY CACHE)
endif()

# Test programs run under Wine.
find_program(QUILLFEN_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(QUILLFEN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLFEN_WINE})
endif()

# Every program and plug-in carries the GCC runtime and winpthreads, so that nothing
# depends on MinGW's DLLs beside the host.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()
