# What the Windows cross-build (cmake/MinGW-w64.cmake) adds to the Linux one.

# msgpack-cxx and xsimd are header-only: their Debian packages' CMake targets would put
# the build machine's /usr/include in front of MinGW's own headers, so the build sees
# only their headers, each through a folder of links; msgpack goes without Boost.
function(quillfen_header_only_library target)
    set(headers ${CMAKE_BINARY_DIR}/${target}-headers)
    file(MAKE_DIRECTORY ${headers})
    foreach(entry ${ARGN})
        file(CREATE_LINK /usr/include/${entry} ${headers}/${entry} SYMBOLIC)
    endforeach()
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${headers})
endfunction()
quillfen_header_only_library(msgpackc-cxx msgpack.hpp msgpack)
set_target_properties(msgpackc-cxx PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "MSGPACK_NO_BOOST;MSGPACK_DEFAULT_API_VERSION=3")
quillfen_header_only_library(xsimd xsimd)

# JUCE's image loaders use the system's libpng, libjpeg and zlib (tools/windows/build-deps.sh
# builds the first two; zlib is libz-mingw-w64-dev), linked statically.
find_path(QUILLFEN_PNG_INCLUDE png.h REQUIRED)
find_library(QUILLFEN_PNG_LIBRARY NAMES libpng16.a libpng.a REQUIRED)
find_library(QUILLFEN_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_library(QUILLFEN_ZLIB_LIBRARY NAMES libz.a REQUIRED)
add_library(quillfen_image_libraries INTERFACE)
target_include_directories(quillfen_image_libraries INTERFACE ${QUILLFEN_PNG_INCLUDE})
target_link_libraries(quillfen_image_libraries INTERFACE ${QUILLFEN_PNG_LIBRARY} ${QUILLFEN_JPEG_LIBRARY} ${QUILLFEN_ZLIB_LIBRARY})

# The installer, Quillfen-<version>-setup.exe, made with NSIS (packaging/windows/quillfen.nsi).
find_program(QUILLFEN_MAKENSIS makensis)
if(QUILLFEN_MAKENSIS)
    set(QUILLFEN_INSTALLER ${CMAKE_BINARY_DIR}/Quillfen-${PROJECT_VERSION}-setup.exe)
    add_custom_command(OUTPUT ${QUILLFEN_INSTALLER}
        COMMAND ${QUILLFEN_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DBUILD=${CMAKE_BINARY_DIR}
                -DOUTFILE=${QUILLFEN_INSTALLER} ${CMAKE_SOURCE_DIR}/packaging/windows/quillfen.nsi
        DEPENDS Quillfen_VST3 Quillfen_Standalone quillfen-render ${CMAKE_SOURCE_DIR}/packaging/windows/quillfen.nsi
        COMMENT "Making the installer Quillfen-${PROJECT_VERSION}-setup.exe"
        VERBATIM)
    add_custom_target(quillfen_installer ALL DEPENDS ${QUILLFEN_INSTALLER})
else()
    message(STATUS "makensis not found (package nsis): no Windows installer")
endif()
