# Install rules and the Debian package (cpack -G DEB in the build folder).
#
#   cmake --install build                      # under /usr/local, where hosts look too
#   cmake --install build --prefix /opt/q      # or anywhere else; DESTDIR=... works as well
#
# The per-user form sets the plug-in folders to the user's own (tools/install-user.sh).
include(GNUInstallDirs)

# Hosts look for lib/vst3 and lib/lv2 under /usr and /usr/local, never in a
# multiarch folder, so these stay plain "lib". A relative folder is under the prefix.
set(QUILLFEN_INSTALL_VST3_DIR "lib/vst3" CACHE STRING "Folder for Quillfen.vst3 (relative: under the install prefix)")
set(QUILLFEN_INSTALL_LV2_DIR "lib/lv2" CACHE STRING "Folder for Quillfen.lv2 (relative: under the install prefix)")
# The Standalone finds its presets and manual in Resources beside its binary, so the two
# stay together in a folder of their own and bin/quillfen starts it from there.
set(QUILLFEN_INSTALL_APP_DIR "lib/quillfen")

foreach(format IN ITEMS VST3 LV2)
    if(TARGET Quillfen_${format})
        get_target_property(bundle Quillfen_${format} JUCE_PLUGIN_ARTEFACT_FILE)
        install(DIRECTORY "${bundle}" DESTINATION "${QUILLFEN_INSTALL_${format}_DIR}" USE_SOURCE_PERMISSIONS)
    endif()
endforeach()

if(TARGET Quillfen_Standalone)
    install(PROGRAMS $<TARGET_FILE:Quillfen_Standalone> DESTINATION ${QUILLFEN_INSTALL_APP_DIR})
    install(DIRECTORY $<TARGET_FILE_DIR:Quillfen_Standalone>/Resources DESTINATION ${QUILLFEN_INSTALL_APP_DIR})
    install(PROGRAMS packaging/quillfen.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME quillfen)
    install(FILES packaging/quillfen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    file(GLOB icon_sizes RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/*)
    foreach(size IN LISTS icon_sizes)
        install(FILES resources/icons/${size}/quillfen.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
    endforeach()
endif()

install(TARGETS quillfen-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A stripped install (cmake --install --strip, and the package) strips the plug-ins and
# the Standalone too, which CMake installs as plain files.
find_program(QUILLFEN_STRIP NAMES ${CMAKE_STRIP} strip)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary IN ITEMS \"${QUILLFEN_INSTALL_VST3_DIR}/Quillfen.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux/Quillfen.so\"
                                \"${QUILLFEN_INSTALL_LV2_DIR}/Quillfen.lv2/libQuillfen.so\" \"${QUILLFEN_INSTALL_APP_DIR}/Quillfen\")
            if(NOT IS_ABSOLUTE \"\${binary}\")
                set(binary \"\${CMAKE_INSTALL_PREFIX}/\${binary}\")
            endif()
            if(EXISTS \"\$ENV{DESTDIR}\${binary}\")
                execute_process(COMMAND \"${QUILLFEN_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${binary}\")
            endif()
        endforeach()
    endif()")

# A man page for each installed program, carrying the project's version; they are
# compressed as Debian wants them, which man reads as well anywhere else. The renderer's
# page lists its options, which a test compares with its --help.
set(man_folder ${CMAKE_CURRENT_BINARY_DIR}/man)
set(QUILLFEN_MAN_PAGE ${man_folder}/quillfen-render.1)
set(man_pages quillfen-render)
if(TARGET Quillfen_Standalone)
    list(APPEND man_pages quillfen)
endif()
set(compressed_man_pages)
foreach(page IN LISTS man_pages)
    configure_file(docs/man/${page}.1.in ${man_folder}/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${man_folder}/${page}.1.gz
        COMMAND gzip -9nf -k ${man_folder}/${page}.1
        DEPENDS ${man_folder}/${page}.1
        VERBATIM)
    list(APPEND compressed_man_pages ${man_folder}/${page}.1.gz)
endforeach()
add_custom_target(quillfen_man_pages ALL DEPENDS ${compressed_man_pages})
install(FILES ${compressed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(QUILLFEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillfen)
if(QUILLFEN_BUILD_MANUAL)
    install(FILES ${QUILLFEN_MANUAL} DESTINATION ${QUILLFEN_DOC_DIR})
endif()
configure_file(packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
    COMMAND gzip -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(quillfen_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${QUILLFEN_DOC_DIR})

# The Debian package: the same tree under /usr. cpack packs what the build holds, and
# leaves building to the build command and its lock.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Harlowe <support@harlowe.audio>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Harlowe <support@harlowe.audio>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://harlowe.audio/plugins/quillfen")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modulation multi-effect plug-in: wah, chorus, phaser, tremolo")
# CPack puts the summary first, as the synopsis, and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillfen runs a wah, a chorus, a phaser and a tremolo in series or in
parallel, with LFOs that follow the host's tempo, a sidechain for the wah's
envelope and factory presets. This package holds the VST3 and LV2 plug-ins,
the standalone program (quillfen) with its desktop entry, and quillfen-render,
which renders audio files through the effects from the command line.")
set(CPACK_STRIP_FILES ON)
include(CPack)
