# A test that no run makes a function-local static of the core (cmake -P,
# from CTest).
#
#   cmake -DNM=<nm> -DLIBRARIES=<library.a|...> -DALLOWED=<file> -P TavironRunStatics.cmake
#
# A function-local static that is not constant is made by the first call of
# its function, under a guard that the C++ run time holds while it is made:
# a fork that comes meanwhile, from another thread, leaves the child waiting
# for ever on that guard at its own first call. So the statics of the
# libraries that carry such a guard (a "guard variable for" symbol) are
# each named in ALLOWED, under a comment saying why no run makes it (it is
# made as the code loads, or only by calls that hold the interpreter lock,
# which a Python fork holds too); any other fails the test, naming it.

foreach(required NM LIBRARIES ALLOWED)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "TavironRunStatics.cmake needs -D${required}=...")
  endif()
endforeach()

string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
file(STRINGS "${ALLOWED}" allowed_lines)
set(allowed)
foreach(line IN LISTS allowed_lines)
  if(line AND NOT line MATCHES "^#")
    list(APPEND allowed "${line}")
  endif()
endforeach()

set(unexplained)
set(found)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND "${NM}" --demangle "${library}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${library}:\n${errors}")
  endif()
  string(REPLACE ";" "\\;" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(symbol IN LISTS symbols)
    if(symbol MATCHES "guard variable for (.*)$")
      set(static "${CMAKE_MATCH_1}")
      list(APPEND found "${static}")
      list(FIND allowed "${static}" index)
      if(index EQUAL -1)
        list(APPEND unexplained "${static}")
      endif()
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES unexplained)
if(unexplained)
  list(JOIN unexplained "\n  " text)
  message(FATAL_ERROR "function-local statics that a run may make, which a fork could catch half made "
                      "(make them as the code loads, or name them in ${ALLOWED} with the reason no run "
                      "makes them):\n  ${text}")
endif()
list(REMOVE_DUPLICATES found)
list(LENGTH found count)
message(STATUS "${count} function-local statics with a guard, each named with the reason no run makes it")
