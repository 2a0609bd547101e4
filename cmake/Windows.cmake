# What the Windows cross-build (cmake/MinGW-w64.cmake) adds to the Linux one.

# msgpack-cxx is header-only: its Debian package's CMake target would put the build
# machine's /usr/include in front of MinGW's own headers, so the build sees only
# msgpack's headers, through a folder of links, and uses it without Boost.
set(msgpack_headers ${CMAKE_BINARY_DIR}/msgpack-headers)
file(MAKE_DIRECTORY ${msgpack_headers})
foreach(entry msgpack.hpp msgpack)
    file(CREATE_LINK /usr/include/${entry} ${msgpack_headers}/${entry} SYMBOLIC)
endforeach()
add_library(msgpackc-cxx INTERFACE IMPORTED)
set_target_properties(msgpackc-cxx PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${msgpack_headers}
    INTERFACE_COMPILE_DEFINITIONS "MSGPACK_NO_BOOST;MSGPACK_DEFAULT_API_VERSION=3")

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
