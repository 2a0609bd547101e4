# Marks the LV2 plug-in's sidechain input ports as such (lv2:isSideChain), which the
# generated description leaves out. Without the mark, hosts such as Ardour take the
# sidechain ports for more main inputs and feed the track's channels into them.
# Usage: cmake -DTTL=<bundle>/dsp.ttl -P Lv2SidechainPorts.cmake
file(READ "${TTL}" description)
set(port "pg:group plug:input_group_2 ;\n")
set(marked "pg:group plug:input_group_2 ;\n\t\tlv2:portProperty lv2:isSideChain ;\n")
string(FIND "${description}" "${marked}" already)
if(already EQUAL -1)
    string(FIND "${description}" "${port}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${TTL}: no sidechain input ports (port group input_group_2) to mark")
    endif()
    string(REPLACE "${port}" "${marked}" description "${description}")
    file(WRITE "${TTL}" "${description}")
endif()
