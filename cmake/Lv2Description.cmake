# Completes the description JUCE generates for the LV2 plug-in (dsp.ttl):
# - MIDI events on the control input port, which the generator lists only for processors
#   that answer acceptsMidi with true. Hosts send MIDI only to a port that declares it;
#   the processor reads it from its MIDI buffer.
# - lv2:isSideChain on the sidechain input ports. Without the mark, hosts such as Ardour
#   take them for more main inputs and feed the track's channels into them.
# Usage: cmake -DTTL=<bundle>/dsp.ttl -P Lv2Description.cmake

# Replaces `plain` by `completed` once; a description that has it already stays as it is.
function(complete_once variable plain completed what)
    string(FIND "${${variable}}" "${completed}" already)
    if(NOT already EQUAL -1)
        return()
    endif()
    string(FIND "${${variable}}" "${plain}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${TTL}: no ${what}")
    endif()
    string(REPLACE "${plain}" "${completed}" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${TTL}" description)
set(original "${description}")
complete_once(description
    "atom:supports\n\t\t\tpatch:Message ,\n\t\t\ttime:Position ;"
    "atom:supports\n\t\t\tmidi:MidiEvent ,\n\t\t\tpatch:Message ,\n\t\t\ttime:Position ;"
    "control input port to declare MIDI on")
complete_once(description
    "pg:group plug:input_group_2 ;\n"
    "pg:group plug:input_group_2 ;\n\t\tlv2:portProperty lv2:isSideChain ;\n"
    "sidechain input ports (port group input_group_2) to mark")
if(NOT description STREQUAL original)
    file(WRITE "${TTL}" "${description}")
endif()
