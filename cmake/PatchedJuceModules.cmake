# Debian's JUCE 7.0.5 VST3 wrapper needs three mends, kept in cmake/juce-vst3-wrapper.patch:
# - it copies each bus's channel mapping on every block (two heap allocations per block
#   on the audio thread); the copy becomes a reference;
# - it outputs silence when the host passes a bus with more channels than the arranged
#   layout (Ardour keeps the bus's original channel count after negotiating a smaller
#   arrangement); the arranged channels are used and the surplus outputs cleared;
# - its parameters that carry MIDI controllers (the only way a VST3 host delivers them)
#   are flagged hidden, so hosts list only the plug-in's own parameters.
#
# quillfen_build_vst3_wrapper_from_patched_copy() copies the two modules into the build
# tree at configure time, applies the patch to the copy (never to the system files) and
# compiles the VST3 wrapper from the copy.
function(quillfen_build_vst3_wrapper_from_patched_copy)
    set(patch_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-vst3-wrapper.patch)
    set(copy_root ${CMAKE_BINARY_DIR}/juce-patched)
    set(work_root ${CMAKE_BINARY_DIR}/juce-patch-work)
    set(patched_files
        juce_audio_processors/format_types/juce_VST3Common.h
        juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)

    find_program(QUILLFEN_PATCH patch REQUIRED)

    # The originals have CRLF line ends and the patch LF ones: patch LF copies.
    file(REMOVE_RECURSE ${work_root})
    foreach(relative IN LISTS patched_files)
        file(READ ${JUCE_MODULES_DIR}/${relative} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE ${work_root}/${relative} "${text}")
    endforeach()
    execute_process(COMMAND ${QUILLFEN_PATCH} -p1 --forward --batch -i ${patch_file}
        WORKING_DIRECTORY ${work_root} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "cmake/juce-vst3-wrapper.patch does not apply to ${JUCE_MODULES_DIR}:\n${output}")
    endif()

    # Copies keep their time stamps and the patched files are only rewritten when they
    # change, so configuring again recompiles nothing.
    foreach(module juce_audio_processors juce_audio_plugin_client)
        file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${copy_root}
            PATTERN juce_VST3Common.h EXCLUDE PATTERN juce_VST3_Wrapper.cpp EXCLUDE)
    endforeach()
    foreach(relative IN LISTS patched_files)
        file(COPY_FILE ${work_root}/${relative} ${copy_root}/${relative} ONLY_IF_DIFFERENT)
    endforeach()
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_file})

    # The wrapper source of the copy replaces the system one, and finds the copy's
    # headers before the system modules.
    set(wrapper juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${wrapper}$" "${copy_root}/${wrapper}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${sources})
    set_source_files_properties(${copy_root}/${wrapper} PROPERTIES INCLUDE_DIRECTORIES ${copy_root})
endfunction()
