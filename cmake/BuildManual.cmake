# Typesets the user manual: cmake -DGROFF=... -DIMG2PDF=... -DSOURCE=manual.ms
#   -DPICTURES_DIR=docs -DPICTURES="editor;advanced" -DWORK_DIR=dir -DOUTPUT=QuillfenHelp.pdf -P BuildManual.cmake
#
# Each picture that exists as PICTURES_DIR/<name>.png is turned into a one-page PDF that
# gropdf can place, and described to the manual in WORK_DIR/pictures.ms as the string
# pic-<name> (its path) and the registers pic-<name>-w and pic-<name>-h (its size in
# pixels); the manual leaves out the pictures that are not there yet.

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${WORK_DIR}" "${output_dir}")
set(definitions ".\\\" Written by BuildManual.cmake: the pictures available to the manual.\n")
foreach(name IN LISTS PICTURES)
    set(png "${PICTURES_DIR}/${name}.png")
    if(NOT EXISTS "${png}")
        continue()
    endif()
    set(pdf "${WORK_DIR}/${name}.pdf")
    execute_process(COMMAND "${IMG2PDF}" "${png}" -o "${pdf}"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "img2pdf could not convert ${png}:\n${errors}")
    endif()
    # The PNG header: width and height are the big-endian words at bytes 16 and 20.
    file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 width_hex)
    string(SUBSTRING "${header}" 8 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    string(APPEND definitions ".ds pic-${name} ${pdf}\n.nr pic-${name}-w ${width}\n.nr pic-${name}-h ${height}\n")
endforeach()
file(WRITE "${WORK_DIR}/pictures.ms" "${definitions}")

# -t: tables; -mspdf: ms with PDF outlines; the picture definitions come in through
# the string "pictures". groff writes the PDF to its standard output.
execute_process(
    COMMAND "${GROFF}" -Tpdf -t -mspdf -dpaper=a4 -P-pa4 -wall "-dpictures=${WORK_DIR}/pictures.ms" "${SOURCE}"
    OUTPUT_FILE "${OUTPUT}.part"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "groff could not typeset ${SOURCE} (${result}):\n${errors}")
endif()
if(errors)
    message(WARNING "groff, typesetting ${SOURCE}:\n${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
