# Run at install time (see divovivazezo_install_prefix_at_install_time in
# Install.cmake): writes the prefix of this install into the installed file
# DIVOVIVAZEZO_PREFIX_FILE, a pkg-config file or the targets of the CMake package.
set(_file "$ENV{DESTDIR}${DIVOVIVAZEZO_PREFIX_FILE}")
file(READ "${_file}" _text)
if(_file MATCHES "\\.pc$")
  string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${CMAKE_INSTALL_PREFIX}" _text "${_text}")
else()
  string(REGEX REPLACE "set\\(_IMPORT_PREFIX \"[^\"]*\"\\)" "set(_IMPORT_PREFIX \"${CMAKE_INSTALL_PREFIX}\")"
         _text "${_text}")
endif()
file(WRITE "${_file}" "${_text}")
