# Precompiled headers (cmake/pch/): each library precompiles the header of its
# kind; the test binaries share the one their test main was built with, so a
# suite costs no header compile of its own. Set TIRLU_PCH=OFF to build without
# them (a sanitizer or analysis build, say).
option(TIRLU_PCH "Use precompiled headers" ON)

function(tirlu_pch target kind)
  if(TIRLU_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h)
  endif()
endfunction()

function(tirlu_pch_from target anchor)
  if(TIRLU_PCH)
    target_precompile_headers(${target} REUSE_FROM ${anchor})
  endif()
endfunction()
