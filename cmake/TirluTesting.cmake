include(GoogleTest)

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
  set(zones ${T_TIMEZONES})
  if(NOT zones)
    set(zones Europe/Amsterdam)
  endif()
  foreach(zone IN LISTS zones)
    set(suffix "")
    if(T_TIMEZONES)
      string(REGEX REPLACE "[^A-Za-z0-9]" "_" suffix "${zone}")
      set(suffix ".${suffix}")
    endif()
    string(MAKE_C_IDENTIFIER "${name}${suffix}_TESTS" list)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_SUFFIX "${suffix}"
      TEST_LIST ${list})
    # The discovery flattens its PROPERTIES into one list, which keeps only
    # the first variable of an environment; the environment is set on the
    # discovered tests afterwards instead, as one value.
    set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${list}_env.cmake")
    file(WRITE "${env_file}"
      "if(NOT \"\${${list}}\" STREQUAL \"\")\n"
      "  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT [==[${env};TZ=${zone}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
  endforeach()
endfunction()
