# Declares MIDI events on the LV2 plug-in's control input port, which the generated
# description lists only for processors that answer acceptsMidi with true. Hosts send
# MIDI only to a port that declares it; the processor reads it from its MIDI buffer.
# Usage: cmake -DTTL=<bundle>/dsp.ttl -P Lv2MidiEventInput.cmake
file(READ "${TTL}" description)
set(plain "atom:supports\n\t\t\tpatch:Message ,\n\t\t\ttime:Position ;")
set(with_midi "atom:supports\n\t\t\tmidi:MidiEvent ,\n\t\t\tpatch:Message ,\n\t\t\ttime:Position ;")
string(FIND "${description}" "${with_midi}" already)
if(already EQUAL -1)
    string(FIND "${description}" "${plain}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${TTL}: no control input port to declare MIDI on")
    endif()
    string(REPLACE "${plain}" "${with_midi}" description "${description}")
    file(WRITE "${TTL}" "${description}")
endif()
