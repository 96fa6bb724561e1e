# Puts the helper's manifest into each browser's system-wide folder when the
# install is one for every user: below /usr (the package, a distribution's
# install, /usr/local) or /opt. Those folders are fixed by the browsers, not
# by the prefix, so they lie outside it (DESTDIR is honoured). An install into
# a home folder leaves them alone: TIRLU writes each user's own manifests at
# its start. Written when the install runs, as only then the prefix is known
# (the manifest names the installed helper by its absolute path).
#
# The install script sets TIRLU_HOST_RELATIVE (the helper, below the prefix),
# TIRLU_MANIFEST_SCRATCH, TIRLU_HOST_NAME, TIRLU_CHROMIUM_EXTENSION_ID,
# TIRLU_GECKO_EXTENSION_ID and TIRLU_LINTIAN_OVERRIDES before it includes
# this file. The text is the one `HostManifests::manifest` writes for a user.
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(NORMAL_PATH prefix)
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
if(NOT (prefix STREQUAL "/usr" OR prefix MATCHES "^/(usr|opt)/."))
  return()
endif()

set(host "${prefix}/${TIRLU_HOST_RELATIVE}")
cmake_path(NORMAL_PATH host)
# JSON would need them escaped; a path of an install has none.
foreach(code RANGE 1 31)
  string(ASCII ${code} control)
  string(FIND "${host}" "${control}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "A host manifest cannot name a helper whose path holds a control character: ${host}")
  endif()
endforeach()
# A JSON string: the backslash and the double quote escaped.
string(REPLACE "\\" "\\\\" host_json "${host}")
string(REPLACE "\"" "\\\"" host_json "${host_json}")

function(tirlu_host_manifest file allowed_key allowed_value)
  file(WRITE "${file}" "{
  \"name\": \"${TIRLU_HOST_NAME}\",
  \"description\": \"TIRLU blanks the websites it locks\",
  \"path\": \"${host_json}\",
  \"type\": \"stdio\",
  \"${allowed_key}\": [
    \"${allowed_value}\"
  ]
}
")
endfunction()

# Installs for other destinations may run at the same time: each writes in a
# folder of its own and takes it away once its files are installed.
string(SHA1 scratch "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(scratch "${TIRLU_MANIFEST_SCRATCH}/${scratch}")
tirlu_host_manifest("${scratch}/chromium/${TIRLU_HOST_NAME}.json" allowed_origins
                    "chrome-extension://${TIRLU_CHROMIUM_EXTENSION_ID}/")
tirlu_host_manifest("${scratch}/firefox/${TIRLU_HOST_NAME}.json" allowed_extensions "${TIRLU_GECKO_EXTENSION_ID}")

# Firefox as Debian builds it reads /usr/lib/mozilla; Chromium, Google Chrome
# and Microsoft Edge each read their own folder in /etc. Brave and Vivaldi
# document none: they find the helper through the user's manifest alone.
file(INSTALL DESTINATION "/usr/lib/mozilla/native-messaging-hosts" TYPE FILE
     FILES "${scratch}/firefox/${TIRLU_HOST_NAME}.json")
foreach(folder IN ITEMS /etc/chromium /etc/opt/chrome /etc/opt/edge)
  file(INSTALL DESTINATION "${folder}/native-messaging-hosts" TYPE FILE
       FILES "${scratch}/chromium/${TIRLU_HOST_NAME}.json")
endforeach()
# Google Chrome and Edge read no other system-wide folder than theirs in
# /etc/opt, which Debian otherwise keeps for software outside it: the
# package says so to lintian. Only a distribution's own prefix has a place
# lintian reads.
if(prefix STREQUAL "/usr")
  file(INSTALL DESTINATION "/usr/share/lintian/overrides" TYPE FILE RENAME tirlu FILES "${TIRLU_LINTIAN_OVERRIDES}")
endif()
file(REMOVE_RECURSE "${scratch}")
