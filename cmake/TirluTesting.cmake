include(GoogleTest)

# tirlu_add_test(<name> [CORE] [SANITIZED] SOURCES ... LIBS ... [ENV VAR=value ...] [TIMEZONES zone ...])
#
# Builds one GoogleTest binary with the shared test main, which makes the
# QApplication, and registers each of its tests with CTest. With CORE the main
# makes a QCoreApplication, and configuring fails if anything the binary links
# pulls in Qt Gui or Widgets. With TIMEZONES the
# whole binary is registered once per zone, so calendar code is checked on
# both sides of the date line and across daylight-saving switches. In the
# AddressSanitizer build (`make asan`) only the SANITIZED suites are
# registered: that build makes and runs just those.
function(tirlu_add_test name)
  cmake_parse_arguments(T "CORE;SANITIZED" "" "SOURCES;LIBS;ENV;TIMEZONES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${name} PRIVATE TestSupportCore ${T_LIBS})
    tirlu_forbid_gui(${name})
    tirlu_pch_from(${name} TestSupportCore)
  else()
    target_link_libraries(${name} PRIVATE TestSupport ${T_LIBS})
    tirlu_pch_from(${name} TestSupport)
  endif()
  if(TIRLU_ASAN_UBSAN AND NOT T_SANITIZED)
    return()
  endif()
  # The variables go to the test main as arguments: a list handed to the
  # discovered tests as their ENVIRONMENT property loses every entry but the
  # first on the way, whatever the escaping.
  set(env "QT_QPA_PLATFORM=offscreen" "LANG=C.UTF-8" "LC_ALL=C.UTF-8" ${T_ENV})
  list(TRANSFORM env PREPEND "--tirlu-env=")
  if(T_TIMEZONES)
    foreach(zone IN LISTS T_TIMEZONES)
      string(REGEX REPLACE "[^A-Za-z0-9]" "_" suffix "${zone}")
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_SUFFIX ".${suffix}"
        EXTRA_ARGS ${env} "--tirlu-env=TZ=${zone}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      EXTRA_ARGS ${env} "--tirlu-env=TZ=Europe/Amsterdam")
  endif()
endfunction()
