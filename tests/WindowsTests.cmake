# The Windows build's tests. tools/test-windows.sh runs them under Wine in a prefix of
# their own; CTest starts them through the cross-build's emulator (Wine), each test in a
# process of its own as on Linux. They share the prefix's application data folder, so
# they run one at a time.
include(GoogleTest)

# GoogleTest from Debian's sources, built with the cross compiler.
set(INSTALL_GTEST OFF)
set(BUILD_GMOCK OFF)
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The unit and editor tests, less what only Linux has: the hosting tests (below), the
# X11 tests, the heap counter (it replaces malloc, which only an ELF program exports to
# the libraries it loads) and the help button's test (it puts a stand-in xdg-open on PATH).
file(GLOB_RECURSE QUILLFEN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER QUILLFEN_TEST_SOURCES EXCLUDE REGEX "/host/|/x11/|/support/HeapCounter.cpp$|/editor/HelpButtonTests.cpp$")
add_executable(quillfen_tests ${QUILLFEN_TEST_SOURCES})
target_include_directories(quillfen_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(quillfen_tests PRIVATE Quillfen gtest juce::juce_recommended_config_flags)
gtest_discover_tests(quillfen_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX windows.)

# The Windows VST3 bundle loaded through JUCE's hosting classes, as on Linux.
add_executable(quillfen_host_tests host/PluginHostTests.cpp support/TestMain.cpp support/TemporaryHome.cpp
    ${PROJECT_SOURCE_DIR}/source/params/ParameterTable.cpp ${PROJECT_SOURCE_DIR}/source/params/PluginParams.cpp
    ${PROJECT_SOURCE_DIR}/source/params/ParameterText.cpp ${PROJECT_SOURCE_DIR}/source/params/MusicalTables.cpp)
target_include_directories(quillfen_host_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/source)
target_link_libraries(quillfen_host_tests PRIVATE
    juce::juce_audio_processors juce::juce_audio_utils gtest quillfen_image_libraries
    juce::juce_recommended_config_flags)
target_compile_definitions(quillfen_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
    JUCE_STANDALONE_APPLICATION=1 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    QUILLFEN_VST3_PATH="$<TARGET_FILE_DIR:Quillfen_VST3>/../..")
add_dependencies(quillfen_host_tests Quillfen_VST3)
gtest_discover_tests(quillfen_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX windows.)
