# The Windows SDK zip DIvOvivaZezo-VERSION-win64.zip, made by CPack from the
# mingw-w64 build (scripts/package.sh): the runtime and development components,
# README.txt, the licence notices of everything in the zip, and the bindings'
# packages that DIVOVIVAZEZO_BINDING_PACKAGES_DIR holds when the zip is made.
set(_divovivazezo_windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)

configure_file(${_divovivazezo_windows_dir}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION . COMPONENT development)

# Licence notices: the project's, and those of the compiler's runtime that
# DIvOvivaZezo.dll has linked in (libstdc++ and libgcc of GCC, the mingw-w64
# runtime and its winpthreads), as the toolchain's Debian packages state them.
set(_divovivazezo_notices
  "${_divovivazezo_windows_dir}/licenses/README.txt|README.txt"
  "${_divovivazezo_windows_dir}/licenses/DIvOvivaZezo.txt|DIvOvivaZezo.txt"
  "/usr/share/doc/gcc-mingw-w64-base/copyright|gcc-runtime.txt"
  "/usr/share/common-licenses/GPL-3|GPL-3.txt"
  "/usr/share/doc/mingw-w64-common/copyright|mingw-w64-runtime.txt")
foreach(_divovivazezo_notice IN LISTS _divovivazezo_notices)
  string(REPLACE "|" ";" _divovivazezo_notice "${_divovivazezo_notice}")
  list(GET _divovivazezo_notice 0 _divovivazezo_from)
  list(GET _divovivazezo_notice 1 _divovivazezo_name)
  if(NOT EXISTS "${_divovivazezo_from}")
    message(FATAL_ERROR "No licence notice ${_divovivazezo_from} for the SDK's licenses/${_divovivazezo_name} "
                        "(Debian: gcc-mingw-w64-base, mingw-w64-common and base-files have them).")
  endif()
  install(FILES "${_divovivazezo_from}" DESTINATION licenses RENAME ${_divovivazezo_name} COMPONENT development)
endforeach()

# The bindings' packages for Windows, when scripts/package.sh has made them before
# the zip: the Python wheel for win_amd64 and the NuGet package.
set(DIVOVIVAZEZO_BINDING_PACKAGES_DIR ${PROJECT_SOURCE_DIR}/build/packages CACHE PATH
    "Where the SDK zip finds the bindings' packages when it is made")
install(CODE "
  file(GLOB _divovivazezo_bindings \"${DIVOVIVAZEZO_BINDING_PACKAGES_DIR}/*-win_amd64.whl\"
                                   \"${DIVOVIVAZEZO_BINDING_PACKAGES_DIR}/*.nupkg\")
  if(_divovivazezo_bindings)
    file(INSTALL \${_divovivazezo_bindings} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/bindings\")
  endif()"
  COMPONENT bindings)

# In a function, so that the settings stay out of the project's scope.
function(divovivazezo_configure_cpack)
  set(CPACK_PACKAGE_NAME DIvOvivaZezo)
  set(CPACK_PACKAGE_VENDOR "DIvOvivaZezo developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_VERBATIM_VARIABLES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME DIvOvivaZezo-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_COMPONENTS_ALL runtime development bindings)
  include(CPack)
endfunction()
divovivazezo_configure_cpack()
