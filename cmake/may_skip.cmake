# bukvosdvig_may_skip(TESTS name... RETURN_CODE code | REGULAR_EXPRESSION regex)
#
# Lets CTest report the TESTS as skipped, not failed, when they exit with
# RETURN_CODE or print REGULAR_EXPRESSION because a tool, plugin or
# translation they need is missing. A build configured in CI (CI=true) gets
# no skip at all, so that a package missing from scripts/setup.sh fails CI.
# The tests themselves also fail instead of skipping when CI=true at the time
# they run (tests/skip.sh for the shell tests), which catches a build
# configured outside CI and tested in it.
function(bukvosdvig_may_skip)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "RETURN_CODE;REGULAR_EXPRESSION" "TESTS")
  if(NOT arg_TESTS OR (NOT DEFINED arg_RETURN_CODE AND NOT DEFINED arg_REGULAR_EXPRESSION))
    message(FATAL_ERROR "bukvosdvig_may_skip: give TESTS and RETURN_CODE or REGULAR_EXPRESSION")
  endif()
  if("$ENV{CI}" STREQUAL "true")
    return()
  endif()
  if(DEFINED arg_RETURN_CODE)
    set_tests_properties(${arg_TESTS} PROPERTIES SKIP_RETURN_CODE ${arg_RETURN_CODE})
  endif()
  if(DEFINED arg_REGULAR_EXPRESSION)
    set_tests_properties(${arg_TESTS} PROPERTIES SKIP_REGULAR_EXPRESSION ${arg_REGULAR_EXPRESSION})
  endif()
endfunction()
