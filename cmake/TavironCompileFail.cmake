# A test that code which must not compile does not (cmake -P, from CTest).
#
#   cmake -DCOMPILER=<c++> -DFLAGS=<flags, |-separated> -DSOURCE=<file.cc> -P TavironCompileFail.cmake
#
# SOURCE holds planted faults, each on a line marked "plant <n>" (n from 1)
# and compiled in when TAVIRON_PLANT is n. The source must compile without a
# plant, and with each plant fail with an error on that plant's own line, so
# that a plant which fails for another reason (a missing include, a typo
# elsewhere) fails the test too. Only the syntax is checked: nothing is
# linked.

foreach(required COMPILER SOURCE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "TavironCompileFail.cmake needs -D${required}=...")
  endif()
endforeach()

string(REPLACE "|" ";" FLAGS "${FLAGS}")

function(taviron_compile plant result output)
  set(definition)
  if(plant)
    set(definition -DTAVIRON_PLANT=${plant})
  endif()
  execute_process(COMMAND "${COMPILER}" ${FLAGS} ${definition} -fsyntax-only "${SOURCE}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${status}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

taviron_compile("" status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile without a plant:\n${output}")
endif()

get_filename_component(name "${SOURCE}" NAME)
file(STRINGS "${SOURCE}" lines)
set(line_number 0)
set(plants 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "// plant ([0-9]+):")
    set(plant ${CMAKE_MATCH_1})
    math(EXPR plants "${plants} + 1")
    taviron_compile(${plant} status output)
    if(status EQUAL 0)
      message(FATAL_ERROR "plant ${plant} (${name}:${line_number}) compiles:\n${line}")
    endif()
    if(NOT output MATCHES "${name}:${line_number}:[0-9]+: error")
      message(FATAL_ERROR "plant ${plant} fails elsewhere than on its line ${line_number}:\n${output}")
    endif()
    message(STATUS "plant ${plant} (${name}:${line_number}) does not compile, as it must")
  endif()
endforeach()
if(plants EQUAL 0)
  message(FATAL_ERROR "${SOURCE} holds no line marked \"// plant <n>:\"")
endif()
