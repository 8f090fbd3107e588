# divovivazezo_set_install_rpath(TARGET): where an installed program of the
# project finds the installed shared library.
#   - the library in a directory the dynamic linker searches anyway: no RUNPATH;
#   - both directories below the prefix: $ORIGIN and the way from the program's
#     directory to the library's, so that the prefix may be chosen at install time;
#   - either directory absolute (GNUInstallDirs allows it): the library's
#     directory itself, which does not move with the prefix.
include(GNUInstallDirs)

function(divovivazezo_set_install_rpath target)
  get_filename_component(libdir "${CMAKE_INSTALL_FULL_LIBDIR}" ABSOLUTE)
  set(system_dirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES})
  if(CMAKE_LIBRARY_ARCHITECTURE)
    list(APPEND system_dirs /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
  if(libdir IN_LIST system_dirs)
    set(rpath "")
  elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(rpath "${libdir}")
  else()
    file(RELATIVE_PATH lib_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
    set(rpath "$ORIGIN/${lib_from_bin}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
endfunction()
