# harness_discover_tests(TARGET [TEST_PREFIX PREFIX] [EXTRA_ARGS ARG...]
#                        [WORKING_DIRECTORY DIR] [PROPERTIES NAME VALUE...])
#
# Registers every case of the harness test executable TARGET as a CTest
# test of its own, named PREFIX and the case's name, which runs
#     TARGET EXTRA_ARGS... --fail-on-empty --exact -- NAME
# so that a test whose case is gone, or was renamed since the list was
# made, fails rather than passing with nothing run. NAME is the case's name
# as a literal filter: "\", "*", "?" and a leading "-" escaped by a backslash.
# An ignored case is registered too, but DISABLED (and, should it be
# enabled, run with --include-ignored). PROPERTIES are set on every test.
#
# The cases are known only once the executable is built: each build of
# TARGET runs it with `--list --format json` and writes the list beside it,
# and CTest reads that list when it starts. Case names are any valid UTF-8
# without NUL (the harness refuses others, and so the build fails); each is
# written as a quoted argument with its backslashes, quotes and dollars
# escaped, so that spaces, semicolons, brackets and line breaks reach CTest
# unchanged too.
#
# This file serves twice: included, it defines the function; run with
# `cmake -P`, it is the step after the build that writes the list.

# A quoted argument that holds `text` literally: a backslash, a quote and a
# dollar escaped, everything else (semicolons, brackets, line breaks) as it is.
function(_harness_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The compile option that makes the files a case and a check record relative
# to a source root: the HARNESS_SOURCE_ROOT property of the target that is
# compiled, else `default_root`. It maps the root away from __FILE__ and from
# the file names of source locations, the only paths the harness records, so
# that --list, the reports and the failures show the same paths on every
# machine and in every build tree.
function(_harness_source_root_option out default_root)
  set(own "$<TARGET_PROPERTY:HARNESS_SOURCE_ROOT>")
  set(${out} "-fmacro-prefix-map=$<IF:$<BOOL:${own}>,${own},${default_root}>/=" PARENT_SCOPE)
endfunction()

function(harness_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;WORKING_DIRECTORY"
    "EXTRA_ARGS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "harness_discover_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "harness_discover_tests: ${target} is no target")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  # Several calls for one target (other prefixes, other arguments) each get a file.
  get_property(count TARGET ${target} PROPERTY HARNESS_DISCOVERY_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY HARNESS_DISCOVERY_COUNT ${count})
  set(stem "${CMAKE_CURRENT_BINARY_DIR}/${target}[${count}]")
  set(cases_file "${stem}_cases.cmake")
  set(include_file "${stem}_include.cmake")

  # What CTest reads: the run's settings, then the list of cases if it was written.
  set(settings "")
  foreach(name IN ITEMS TEST_PREFIX WORKING_DIRECTORY)
    _harness_quote(value "${arg_${name}}")
    string(APPEND settings "set(_harness_${name} ${value})\n")
  endforeach()
  set(extra "")
  foreach(argument IN LISTS arg_EXTRA_ARGS)
    _harness_quote(value "${argument}")
    string(APPEND extra " ${value}")
  endforeach()
  set(properties "")
  foreach(property IN LISTS arg_PROPERTIES)
    _harness_quote(value "${property}")
    string(APPEND properties " ${value}")
  endforeach()
  _harness_quote(missing "${target}_NOT_BUILT")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"# Written by harness_discover_tests(${target}).
set(_harness_executable [==[$<TARGET_FILE:${target}>]==])
${settings}set(_harness_extra_args${extra})
set(_harness_properties${properties})
function(_harness_case name ignored)
  set(test \"\${_harness_TEST_PREFIX}\${name}\")
  set(arguments \${_harness_extra_args})
  if(ignored)
    list(APPEND arguments --include-ignored)
  endif()
  # The filter that is the name and nothing else: its backslashes, stars and
  # question marks escaped, and a leading dash, which would exclude.
  string(REPLACE \"\\\\\" \"\\\\\\\\\" filter \"\${name}\")
  string(REPLACE \"*\" \"\\\\*\" filter \"\${filter}\")
  string(REPLACE \"?\" \"\\\\?\" filter \"\${filter}\")
  if(filter MATCHES \"^-\")
    string(PREPEND filter \"\\\\\")
  endif()
  add_test(\"\${test}\" \"\${_harness_executable}\" \${arguments} --fail-on-empty --exact --
    \"\${filter}\")
  set_tests_properties(\"\${test}\" PROPERTIES
    WORKING_DIRECTORY \"\${_harness_WORKING_DIRECTORY}\" \${_harness_properties})
  if(ignored)
    set_tests_properties(\"\${test}\" PROPERTIES DISABLED TRUE)
  endif()
endfunction()
if(EXISTS [==[${cases_file}]==])
  include([==[${cases_file}]==])
else()
  add_test(${missing} ${missing})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "HARNESS_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "HARNESS_CASES_FILE=${cases_file}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
    BYPRODUCTS "${cases_file}"
    COMMENT "Listing the cases of ${target} for CTest"
    VERBATIM)
endfunction()

# Run as a script: lists the executable's cases into the file CTest reads.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND "${HARNESS_EXECUTABLE}" --list --format json
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${HARNESS_EXECUTABLE} --list --format json failed (${status}):\n"
      "${errors}")
  endif()
  set(cases "")
  # Line by line, never as a CMake list: a name may hold a semicolon.
  while(NOT listing STREQUAL "")
    string(FIND "${listing}" "\n" end)
    if(end EQUAL -1)
      string(LENGTH "${listing}" end)
    endif()
    string(SUBSTRING "${listing}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(LENGTH "${listing}" length)
    if(next GREATER length)
      set(listing "")
    else()
      string(SUBSTRING "${listing}" ${next} -1 listing)
    endif()
    if(line STREQUAL "")
      continue()
    endif()
    string(JSON name GET "${line}" name)
    string(JSON ignored GET "${line}" ignored)
    _harness_quote(quoted "${name}")
    if(ignored)
      string(APPEND cases "_harness_case(${quoted} TRUE)\n")
    else()
      string(APPEND cases "_harness_case(${quoted} FALSE)\n")
    endif()
  endwhile()
  file(WRITE "${HARNESS_CASES_FILE}" "${cases}")
endif()
