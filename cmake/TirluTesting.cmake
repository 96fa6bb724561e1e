include(GoogleTest)

# gtest_discover_tests drops every variable of a PROPERTIES ENVIRONMENT list
# but the first, so the environment is set by a script that CTest runs after
# the discovered tests are known.
function(tirlu_set_test_env test_list env)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${test_list}_env.cmake")
  file(WRITE "${script}"
    "if(${test_list})\n"
    "  set_tests_properties(\${${test_list}} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# tirlu_add_test(<name> SOURCES ... LIBS ... [ENV VAR=value ...] [TIMEZONES zone ...])
#
# Builds one GoogleTest binary with the shared test main (which makes the
# QApplication) and registers each of its tests with CTest. With TIMEZONES the
# whole binary is registered once per zone, so calendar code is checked on
# both sides of the date line and across daylight-saving switches.
function(tirlu_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;TIMEZONES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE TestSupport ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen" "LANG=C.UTF-8" "LC_ALL=C.UTF-8" ${T_ENV})
  if(T_TIMEZONES)
    foreach(zone IN LISTS T_TIMEZONES)
      string(REGEX REPLACE "[^A-Za-z0-9]" "_" suffix "${zone}")
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_SUFFIX ".${suffix}"
        TEST_LIST ${name}_${suffix}_TESTS)
      tirlu_set_test_env(${name}_${suffix}_TESTS "${env};TZ=${zone}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_LIST ${name}_TESTS)
    tirlu_set_test_env(${name}_TESTS "${env};TZ=Europe/Amsterdam")
  endif()
endfunction()
