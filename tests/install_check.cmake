# Installs the build into a fresh prefix and checks what a user finds there:
# the command hydraulics alone in the bin folder, stripped, running every
# program from any folder; the web server's executable off the PATH where it
# is built; the man page and the bash completion; the suite's notes in the
# doc folder, each the same as its source, with every relative link between
# them leading to a file; and nothing else.
# Called with BUILD, SOURCE, BINDIR, LIBEXECDIR, MANDIR, DATADIR, DOCDIR (the
# install dirs, relative to the prefix), PROGRAMS (the names,
# comma-separated), SERVER (1 where the web server is built), READELF, and
# MAN_PAGE and COMPLETION (the build's own); PYTHON_DIR, the Python
# module's folder where it is built, and PYTHON, the interpreter that imports
# it from the install (none under the sanitizers).
cmake_policy(VERSION 3.24)
foreach(dir IN ITEMS BINDIR LIBEXECDIR MANDIR DATADIR DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "the install check needs a ${dir} relative to the prefix, not ${${dir}}")
  endif()
endforeach()
set(prefix ${BUILD}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
string(REPLACE "," ";" programs "${PROGRAMS}")
set(expected_files "")

# stripped(FILE): FILE holds no symbol table and no debug information.
function(check_stripped file)
  execute_process(COMMAND ${READELF} -S -W ${file} RESULT_VARIABLE status OUTPUT_VARIABLE sections)
  if(NOT status EQUAL 0 OR sections MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "installed ${file} is not stripped (readelf status ${status})")
  endif()
endfunction()

# The executables: hydraulics, and the server's beside it off the PATH.
set(hydraulics ${prefix}/${BINDIR}/hydraulics)
list(APPEND expected_files ${BINDIR}/hydraulics)
check_stripped(${hydraulics})
if(SERVER)
  list(APPEND expected_files ${LIBEXECDIR}/hydraulics/hydraulics-serve)
  check_stripped(${prefix}/${LIBEXECDIR}/hydraulics/hydraulics-serve)
endif()

# Every program runs through it from a folder of its own, far from the
# build; critbisect gives its golden report.
set(elsewhere ${prefix}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})
execute_process(COMMAND ${hydraulics} critbisect WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE status
                OUTPUT_VARIABLE report)
file(READ ${SOURCE}/programs/critbisect/expected.txt golden)
if(NOT status EQUAL 0 OR NOT report STREQUAL golden)
  message(FATAL_ERROR "installed hydraulics critbisect gave status ${status} and:\n${report}")
endif()
foreach(name IN LISTS programs)
  execute_process(COMMAND ${hydraulics} help ${name} WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE status
                  OUTPUT_VARIABLE help)
  string(FIND "${help}" "${name}: " at)
  if(NOT status EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "installed hydraulics help ${name} gave status ${status} and: ${help}")
  endif()
endforeach()
execute_process(COMMAND ${hydraulics} serve --help WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE status
                OUTPUT_VARIABLE help ERROR_VARIABLE error)
if(SERVER)
  string(FIND "${help}" "hydraulics serve: " at)
  if(NOT status EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "installed hydraulics serve --help gave status ${status} and: ${help}${error}")
  endif()
elseif(NOT status EQUAL 2 OR NOT error STREQUAL "hydraulics serve: this build has no web server (it was built without cpp-httplib)\n")
  message(FATAL_ERROR "installed hydraulics serve without a server gave status ${status} and: ${error}")
endif()
file(REMOVE_RECURSE ${elsewhere})

# The Python module, stripped, imported from the install alone: it runs a
# program and gives its golden report, and a model its answer.
if(PYTHON_DIR)
  # Two native parts: the runs' (_core) and the models' (_models).
  foreach(part IN ITEMS _core _models)
    file(GLOB native RELATIVE ${prefix} ${prefix}/${PYTHON_DIR}/hydraulics/${part}*.so)
    if(NOT native)
      message(FATAL_ERROR "not installed: the module's native part ${part} in ${PYTHON_DIR}/hydraulics")
    endif()
    list(APPEND expected_files ${native})
    check_stripped(${prefix}/${native})
  endforeach()
  list(APPEND expected_files ${PYTHON_DIR}/hydraulics/__init__.py ${PYTHON_DIR}/hydraulics/models.py)
endif()
if(PYTHON)
  file(MAKE_DIRECTORY ${elsewhere})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${prefix}/${PYTHON_DIR} PYTHONDONTWRITEBYTECODE=1
                          ${PYTHON} -c "import hydraulics; print(hydraulics.__file__); print(hydraulics.run('critbisect').report, end=''); print(round(hydraulics.models.critical_depth(8, 2, 0, 9.8), 6))"
                  WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${prefix}/${PYTHON_DIR}/hydraulics/__init__.py\n${golden}1.17751\n")
    message(FATAL_ERROR "the installed module hydraulics gave status ${status} and:\n${out}${error}")
  endif()
  file(REMOVE_RECURSE ${elsewhere})
endif()

# The man page and the completion, as the build made them.
foreach(pair IN ITEMS "${MANDIR}/man1/hydraulics.1=${MAN_PAGE}"
                      "${DATADIR}/bash-completion/completions/hydraulics=${COMPLETION}")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 installed)
  list(GET pair 1 made)
  list(APPEND expected_files ${installed})
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
  file(SHA256 ${prefix}/${installed} installed_hash)
  file(SHA256 ${made} made_hash)
  if(NOT installed_hash STREQUAL made_hash)
    message(FATAL_ERROR "installed ${installed} differs from the build's ${made}")
  endif()
endforeach()

# The notes: the same layout as in the source, so that their links hold.
set(notes README.md serve/README.md)
file(GLOB docs_and_pictures RELATIVE ${SOURCE} ${SOURCE}/docs/*.md ${SOURCE}/docs/pictures/*.svg
     ${SOURCE}/docs/pictures/*.png ${SOURCE}/docs/notebooks/*.ipynb ${SOURCE}/docs/notebooks/*.md
     ${SOURCE}/docs/notebooks/*_files/*.png)
list(APPEND notes ${docs_and_pictures})
foreach(name IN LISTS programs)
  list(APPEND notes programs/${name}/README.md)
endforeach()
set(docs ${prefix}/${DOCDIR})
foreach(note IN LISTS notes)
  list(APPEND expected_files ${DOCDIR}/${note})
  if(NOT EXISTS ${docs}/${note})
    message(FATAL_ERROR "not installed: ${DOCDIR}/${note}")
  endif()
  file(SHA256 ${docs}/${note} installed_hash)
  file(SHA256 ${SOURCE}/${note} source_hash)
  if(NOT installed_hash STREQUAL source_hash)
    message(FATAL_ERROR "installed ${DOCDIR}/${note} differs from its source")
  endif()
endforeach()

# Nothing else anywhere in the prefix.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
list(SORT expected_files)
if(NOT installed STREQUAL expected_files)
  list(REMOVE_ITEM installed ${expected_files})
  message(FATAL_ERROR "the install holds files it should not: ${installed}")
endif()

# Every relative link of a note, "[text](target)" with any "#part" dropped,
# leads to a file or folder among the installed notes.
foreach(note IN LISTS notes)
  file(READ ${docs}/${note} text)
  # The square brackets go first: a list element holding one is not split.
  string(REPLACE "](" "<link>(" text "${text}")
  string(REGEX REPLACE "[][]" "" text "${text}")
  string(REGEX MATCHALL "<link>\\([^)]+\\)" links "${text}")
  get_filename_component(from ${docs}/${note} DIRECTORY)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^<link>\\(([^)#]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    cmake_path(SET path NORMALIZE "${from}/${target}")
    string(FIND "${path}" "${docs}/" at)
    if(NOT at EQUAL 0 OR NOT EXISTS ${path})
      message(FATAL_ERROR "${DOCDIR}/${note} links to ${target}, which is not installed")
    endif()
  endforeach()
endforeach()
