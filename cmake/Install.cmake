# What `cmake --install` puts in place for client programs: the shared library,
# its one public header, a CMake package (find_package(DIvOvivaZezo) gives the
# target DIvOvivaZezo::DIvOvivaZezo) and a pkg-config file (DIvOvivaZezo.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DIVOVIVAZEZO_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/DIvOvivaZezo" CACHE STRING
    "Where the CMake package of DIvOvivaZezo is installed, below the prefix")

set_target_properties(DIvOvivaZezo PROPERTIES EXPORT_NAME DIvOvivaZezo)
install(TARGETS DIvOvivaZezo EXPORT DIvOvivaZezoTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/QRCodeHelper.h include/divovivazezo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT DIvOvivaZezoTargets
  NAMESPACE DIvOvivaZezo::
  FILE DIvOvivaZezoTargets.cmake
  DESTINATION ${DIVOVIVAZEZO_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/DIvOvivaZezoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfig.cmake
  INSTALL_DESTINATION ${DIVOVIVAZEZO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezoConfigVersion.cmake
  DESTINATION ${DIVOVIVAZEZO_INSTALL_CMAKEDIR})

# The .pc file finds its prefix from where it lies (${pcfiledir}), so it stays
# right when the prefix is chosen at install time (cmake --install --prefix).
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
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DIvOvivaZezo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
