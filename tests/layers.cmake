# The layering's check: each part of the source includes nothing of ours
# but the parts below it.
#   cmake -DROOT=<source root> -P layers.cmake
#
#   the files                      may include, of ours
#   console/                       console/
#   accurate/                      accurate/
#   record/                        console/, record/
#   units/                         console/, units/
#   app/                           console/, accurate/, record/, units/, app/
#   python/                        console/, accurate/, record/, units/, app/, programs/all_programs.h
#   serve/                         console/, accurate/, record/, units/, app/, serve/, programs/all_programs.h
#   programs/NAME/NAME_app.cpp     console/, accurate/, record/, units/, app/, programs/NAME/NAME.h
#   programs/NAME/NAME.cpp         console/, record/, programs/NAME/NAME.h
#   programs/NAME/NAME.h           console/, record/
#
# so that nothing includes app/ but a program's shown part (NAME_app.cpp:
# its picture and registration), the mains, serve/ and python/ (the server
# and the module, each on app/; programs/ there is the generated program
# list) and the tests, which are not held to a rule. Any other source in a program's folder is held
# to its method's rule (a header to its header's). Each folder's *.h and
# *.cpp are read, not its sub-folders (console/tests/). An include of ours
# is one in quotes, or one in angle brackets whose first folder is a folder
# of ROOT (<app/app.h>); each one a rule forbids is reported by file and
# line, and the check fails. A folder of the rules that does not exist, or
# a programs/ without a program's folder, fails too, so that a renamed
# folder cannot pass unseen.
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "layers.cmake: give -DROOT=<source root>")
endif()
set(faults "")

# The includes of ours in `source` that `allowed` (a regular expression of
# a header's path) does not match, each added to `faults` with `rule`.
function(check_source source allowed rule)
  file(READ ${source} text)
  # One list element a line: the list's own separator and brackets
  # (which would join lines) set aside first.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  # One pass over the file's lines.
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(header "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header ${CMAKE_MATCH_1})
      set(written "\"${header}\"")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(([^>/]+)/[^>]*)>")
      # (The folder is tested apart: ${CMAKE_MATCH_2} in the same if() would be the earlier match's.)
      set(folder ${CMAKE_MATCH_2})
      if(IS_DIRECTORY ${ROOT}/${folder})
        set(header ${CMAKE_MATCH_1})
        set(written "<${header}>")
      endif()
    endif()
    if(NOT header STREQUAL "" AND NOT header MATCHES "${allowed}")
      file(RELATIVE_PATH shown ${ROOT} ${source})
      string(APPEND faults "  ${shown}:${number}: #include ${written} (${rule})\n")
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The folders below programs/ hold each part's own headers alone.
foreach(rule IN ITEMS
    "console|console|console/ includes only console/"
    "accurate|accurate|accurate/ includes only accurate/"
    "record|console|record|record/ includes only console/ and record/"
    "units|console|units|units/ includes only console/ and units/"
    "app|console|accurate|record|units|app|app/ includes only console/, accurate/, record/, units/ and app/"
    "python|console|accurate|record|units|app|programs|python/ includes only console/, accurate/, record/, units/, app/ and the program list"
    "serve|console|accurate|record|units|app|serve|programs|serve/ includes only console/, accurate/, record/, units/, app/, serve/ and the program list")
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  list(POP_BACK parts said)
  list(JOIN parts "|" below)
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    message(FATAL_ERROR "layers.cmake: there is no folder ${ROOT}/${folder}")
  endif()
  file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    check_source(${source} "^(${below})/[^/]+$" "${said}")
  endforeach()
endforeach()

# A program's folder: its method, its header and its shown part, each by its own rule.
file(GLOB entries LIST_DIRECTORIES true ${ROOT}/programs/*)
set(programs "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${entry})
    list(APPEND programs ${entry})
  endif()
endforeach()
if(NOT programs)
  message(FATAL_ERROR "layers.cmake: there is no program's folder in ${ROOT}/programs")
endif()
foreach(dir IN LISTS programs)
  get_filename_component(name ${dir} NAME)
  set(own "programs/${name}/${name}\\.h")
  file(GLOB sources ${dir}/*.h ${dir}/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(file ${source} NAME)
    if(file STREQUAL "${name}_app.cpp")
      check_source(${source} "^((console|accurate|record|units|app)/[^/]+|${own})$"
                   "a program's shown part includes only console/, accurate/, record/, units/, app/ and its own header")
    elseif(file MATCHES "\\.h$")
      check_source(${source} "^(console|record)/[^/]+$" "a program's header includes only console/ and record/")
    else()
      check_source(${source} "^((console|record)/[^/]+|${own})$"
                   "a program's method includes only console/, record/ and its own header")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "layers.cmake: forbidden includes:\n${faults}")
endif()
