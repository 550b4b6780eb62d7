# The layering's check: the sources of each folder given (console/,
# accurate/) include nothing of ours but their own folder's headers.
#   cmake -DROOT=<source root> -DFOLDERS="console;accurate" -P layers.cmake
# Each folder's *.h and *.cpp (not its sub-folders) are read; an include in
# quotes of a header in another folder is reported by file and line, and
# the check fails. A folder given that does not exist fails too, so that a
# renamed folder cannot pass unseen.
if(NOT DEFINED ROOT OR NOT DEFINED FOLDERS)
  message(FATAL_ERROR "layers.cmake: give -DROOT=<source root> and -DFOLDERS=<folder;...>")
endif()
set(faults "")
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    message(FATAL_ERROR "layers.cmake: there is no folder ${ROOT}/${folder}")
  endif()
  file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines)
    set(number 0)
    # One pass over the file's lines.
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(header ${CMAKE_MATCH_1})
        if(NOT header MATCHES "^${folder}/[^/]+$")
          file(RELATIVE_PATH shown ${ROOT} ${source})
          string(APPEND faults "  ${shown}:${number}: #include \"${header}\" (${folder}/ includes only ${folder}/)\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "layers.cmake: forbidden includes:\n${faults}")
endif()
