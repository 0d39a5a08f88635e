# Writes the bash completion of diskmill-setup from the built command's --help (its options
# and built-in machines) and the key names the key_names program prints.
#   cmake -DSETUP=... -DKEY_NAMES=... -DTEMPLATE=... -DOUTPUT=... -P make_completion.cmake
execute_process(COMMAND ${SETUP} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SETUP} --help failed (${status})")
endif()
execute_process(COMMAND ${KEY_NAMES} OUTPUT_VARIABLE key_names RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KEY_NAMES} failed (${status})")
endif()

# The help is split into a list of lines, where a semicolon would split a line and brackets
# would hold lines together ("L=PATH[,ro]"); no name read here has either.
string(REPLACE ";" "," help "${help}")
string(REPLACE "[" "(" help "${help}")
string(REPLACE "]" ")" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options)
set(machines)
set(section "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[A-Z][A-Za-z -]*:$")
    set(section "${line}")
  elseif(NOT line MATCHES "^  ")
    # A line of text or an empty one ends the section.
    set(section "")
  elseif(section STREQUAL "Options:" AND line MATCHES "^  (-[^ ]+)")
    # "-h,--help" names one option twice.
    string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
    list(APPEND options ${names})
  elseif(section STREQUAL "Built-in machines:" AND line MATCHES "^  ([^ ]+)")
    list(APPEND machines "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT options OR NOT machines)
  message(FATAL_ERROR "no options or no built-in machines found in ${SETUP} --help")
endif()

string(STRIP "${key_names}" key_names)
string(REPLACE "\n" " " DISKMILL_KEY_NAMES "${key_names}")
list(JOIN options " " DISKMILL_OPTIONS)
list(JOIN machines " " DISKMILL_MACHINES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
