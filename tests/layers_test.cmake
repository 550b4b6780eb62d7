# The layering's check (layers.cmake) on a fixture that breaks each of its
# rules (tests/layers_fixture/): it fails, names every forbidden include by
# file and line with its rule, and names nothing else: not the allowed
# includes beside them, a header of a library not ours (<nlohmann/...>), an
# include in a comment, nor the lines after a comment with an unclosed
# bracket, which CMake's lists would join.
#   cmake -DCHECK=<layers.cmake> -DFIXTURE=<tests/layers_fixture> -P layers_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE said)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a fixture with forbidden includes:\n${out}${said}")
endif()
set(expected
  "console/run.cpp:5: #include \"record/record.h\" (console/ includes only console/)"
  "console/run.cpp:6: #include <app/app.h> (console/ includes only console/)"
  "console/run.cpp:7: #include \"units/units.h\" (console/ includes only console/)"
  "units/units.h:6: #include \"record/record.h\" (units/ includes only console/ and units/)"
  "units/units.h:7: #include <app/app.h> (units/ includes only console/ and units/)"
  "accurate/demo.h:5: #include \"console/console.h\" (accurate/ includes only accurate/)"
  "record/record.h:7: #include \"accurate/accurate.h\" (record/ includes only console/ and record/)"
  "app/app.h:11: #include \"serve/serve.h\" (app/ includes only console/, accurate/, record/, units/ and app/)"
  "python/module.cpp:6: #include \"programs/demo/demo.h\" (python/ includes only console/, accurate/, record/, units/, app/ and the program list)"
  "python/module.cpp:7: #include \"serve/serve.h\" (python/ includes only console/, accurate/, record/, units/, app/ and the program list)"
  "serve/server.cpp:5: #include \"programs/demo/demo.h\" (serve/ includes only console/, accurate/, record/, units/, app/, serve/ and the program list)"
  "serve/server.cpp:6: #include \"python/module.h\" (serve/ includes only console/, accurate/, record/, units/, app/, serve/ and the program list)"
  "programs/demo/demo.h:6: #include \"app/app.h\" (a program's header includes only console/ and record/)"
  "programs/demo/demo.cpp:5: #include \"accurate/demo.h\" (a program's method includes only console/, record/ and its own header)"
  "programs/demo/demo.cpp:6: #include \"app/app.h\" (a program's method includes only console/, record/ and its own header)"
  "programs/demo/demo.cpp:7: #include \"programs/other/other.h\" (a program's method includes only console/, record/ and its own header)"
  "programs/demo/demo.cpp:8: #include \"units/units.h\" (a program's method includes only console/, record/ and its own header)"
  "programs/demo/demo.h:7: #include \"units/units.h\" (a program's header includes only console/ and record/)"
  "programs/demo/demo_table.cpp:3: #include \"app/app.h\" (a program's method includes only console/, record/ and its own header)"
  "programs/demo/demo_app.cpp:7: #include \"programs/other/other.h\" (a program's shown part includes only console/, accurate/, record/, units/, app/ and its own header)"
)
set(missing "")
# Each expected line once.
foreach(line IN LISTS expected)
  string(FIND "${said}" "  ${line}\n" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${line}\n")
  endif()
endforeach()
string(REGEX MATCHALL "\n  [^\n]*#include" reported "${said}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(missing OR NOT count EQUAL wanted)
  message(FATAL_ERROR "the check named ${count} includes, not the ${wanted} expected; missing:\n${missing}it said:\n${said}")
endif()
