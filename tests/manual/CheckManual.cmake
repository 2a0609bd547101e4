# The user manual as a bundle ships it: cmake -DPDF=.../Resources/QuillfenHelp.pdf -P CheckManual.cmake
# Fails unless the file is a whole PDF document (header and end-of-file trailer) of at
# least MIN_PAGES pages.
if(NOT DEFINED MIN_PAGES)
    set(MIN_PAGES 8)
endif()
if(NOT EXISTS "${PDF}")
    message(FATAL_ERROR "missing: ${PDF}")
endif()

# Compared as hexadecimal: the bytes of "%PDF-".
file(READ "${PDF}" head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")
    message(FATAL_ERROR "${PDF} does not start with %PDF-")
endif()

# The trailer "%%EOF" ends the file, possibly followed by a line end.
file(SIZE "${PDF}" size)
math(EXPR tail_offset "${size} - 8")
file(READ "${PDF}" tail OFFSET ${tail_offset} HEX)
if(NOT tail MATCHES "2525454f46(0d|0a)*$")
    message(FATAL_ERROR "${PDF} does not end with the %%EOF trailer")
endif()

# Page objects, not the page tree ("/Type /Pages").
file(STRINGS "${PDF}" pages REGEX "/Type ?/Page([^s]|$)")
list(LENGTH pages page_count)
if(page_count LESS MIN_PAGES)
    message(FATAL_ERROR "${PDF} has ${page_count} pages, fewer than ${MIN_PAGES}")
endif()
message(STATUS "${PDF}: ${page_count} pages")
