# Writes the list of constant names a resource script may use, taken from the window
# system header, as N(name) lines; the compiler supplies the values.
# cmake -DHEADER=<win_defs.h> -DOUT=<file.inc> -P gen_names.cmake
file(READ ${HEADER} text)
string(REGEX MATCHALL "[^A-Za-z0-9_]((WS_EX|WS|DS|BS|SS|ES|LBS|CBS|SBS|BSS|VK)_[A-Z0-9_]+|ID[A-Z]+)[ \t]*[=,\n]"
       hits "${text}")
set(names "")
foreach(hit IN LISTS hits)
  string(REGEX REPLACE "^[^A-Za-z0-9_]([A-Z0-9_]+).*$" "\\1" name "${hit}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(out "// Generated from ${HEADER}: do not edit.\n")
foreach(name IN LISTS names)
  string(APPEND out "N(${name})\n")
endforeach()
# Rewrite only on change, so that dependants do not rebuild for nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL out)
    return()
  endif()
endif()
file(WRITE ${OUT} "${out}")
