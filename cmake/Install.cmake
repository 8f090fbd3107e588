# What `cmake --install` puts in place for client programs: the shared library,
# the public headers, a CMake package (find_package(DIvOvivaZezo) gives the
# target DIvOvivaZezo::DIvOvivaZezo) and a pkg-config file (DIvOvivaZezo.pc).
#
# Every rule names its component, which the packages follow (cmake/Packaging.cmake):
#   runtime      the shared library (on Windows with the compiler's runtime DLLs)
#   development  headers, the link library, the CMake package, the pkg-config file
#   tool         the shortcode tool (tools/CMakeLists.txt)
#   service      shortcode-service (service/CMakeLists.txt)
#
# Install directories may be relative (below the prefix, which may then still be
# chosen at install time) or absolute, as GNUInstallDirs allows: an absolute
# directory stays where it is named, whatever the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Empty, the package follows the library directory (also when that changes later).
set(DIVOVIVAZEZO_INSTALL_CMAKEDIR "" CACHE STRING
    "Where the CMake package of DIvOvivaZezo is installed, below the prefix or absolute (default: LIBDIR/cmake/DIvOvivaZezo)")
set(_divovivazezo_cmakedir "${DIVOVIVAZEZO_INSTALL_CMAKEDIR}")
if(NOT _divovivazezo_cmakedir)
  set(_divovivazezo_cmakedir "${CMAKE_INSTALL_LIBDIR}/cmake/DIvOvivaZezo")
endif()

set_target_properties(DIvOvivaZezo PROPERTIES EXPORT_NAME DIvOvivaZezo)
install(TARGETS DIvOvivaZezo EXPORT DIvOvivaZezoTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# include/ holds the public headers and nothing else.
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

if(MINGW)
  include(cmake/WindowsRuntime.cmake)
  # For MSVC projects: the import library that link.exe reads, and the exports.
  if(DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY)
    install(FILES ${DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY} ${DIVOVIVAZEZO_EXPORTS_DEF}
      DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  endif()
endif()

# divovivazezo_install_prefix_at_install_time(FILE): FILE, installed in an absolute
# directory, cannot find the prefix from where it lies, so the prefix that it
# names is set when it is installed: the prefix of that install (cmake --install
# --prefix), not the one configured.
function(divovivazezo_install_prefix_at_install_time file)
  install(CODE "set(DIVOVIVAZEZO_PREFIX_FILE \"${file}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstalledPrefix.cmake\")"
    COMPONENT development)
endfunction()

install(EXPORT DIvOvivaZezoTargets
  NAMESPACE DIvOvivaZezo::
  FILE DIvOvivaZezoTargets.cmake
  DESTINATION ${_divovivazezo_cmakedir}
  COMPONENT development)
configure_package_config_file(cmake/DIvOvivaZezoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfig.cmake
  INSTALL_DESTINATION ${_divovivazezo_cmakedir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfigVersion.cmake
  DESTINATION ${_divovivazezo_cmakedir}
  COMPONENT development)
# CMake writes the prefix it was configured with into the targets of a package
# in an absolute directory.
if(IS_ABSOLUTE "${_divovivazezo_cmakedir}")
  divovivazezo_install_prefix_at_install_time("${_divovivazezo_cmakedir}/DIvOvivaZezoTargets.cmake")
endif()

# pkg-config file. In a relative library directory it finds the prefix from where
# it lies (${pcfiledir}), so it stays right when the prefix is chosen at install
# time; in an absolute one it is given the prefix of the install.
function(divovivazezo_pc_dir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(DIVOVIVAZEZO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _divovivazezo_pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" _divovivazezo_pc_up "${_divovivazezo_pc_up}")
  set(DIVOVIVAZEZO_PC_PREFIX "\${pcfiledir}/${_divovivazezo_pc_up}")
endif()
divovivazezo_pc_dir(DIVOVIVAZEZO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
divovivazezo_pc_dir(DIVOVIVAZEZO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
configure_file(cmake/DIvOvivaZezo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezo.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  divovivazezo_install_prefix_at_install_time("${CMAKE_INSTALL_LIBDIR}/pkgconfig/DIvOvivaZezo.pc")
endif()
