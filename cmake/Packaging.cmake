# Release packages, made with CPack from an installed build (scripts/package.sh):
#   Windows (the mingw-w64 build): DIvOvivaZezo-VERSION-win64.zip, an SDK of the
#     runtime and development components with README.txt;
#   Linux: the Debian packages libdivovivazezo1 (runtime), libdivovivazezo-dev
#     (development) and shortcode (tool and service), for a build configured with
#     the prefix /usr.
set(DIVOVIVAZEZO_PACKAGE_MAINTAINER "DIvOvivaZezo developers <divovivazezo@example.com>" CACHE STRING
    "Maintainer field of the Debian packages")
option(DIVOVIVAZEZO_DEBIAN_PACKAGES
       "Install the files that Debian packages carry beside the program (copyright, changelog)" OFF)

set(_divovivazezo_package_dir ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  configure_file(${_divovivazezo_package_dir}/windows/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION . COMPONENT development)
elseif(DIVOVIVAZEZO_DEBIAN_PACKAGES)
  # Debian's documentation directory of each package: its copyright and its
  # changelog, compressed as Debian wants it (gzip -9n: no name, no time).
  find_program(DIVOVIVAZEZO_GZIP gzip REQUIRED)
  execute_process(COMMAND ${DIVOVIVAZEZO_GZIP} -9nc ${_divovivazezo_package_dir}/debian/changelog
                  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian-changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_divovivazezo_package_dir}/debian/changelog)
  foreach(_divovivazezo_component_package runtime:libdivovivazezo1 development:libdivovivazezo-dev tool:shortcode)
    string(REPLACE ":" ";" _divovivazezo_pair ${_divovivazezo_component_package})
    list(GET _divovivazezo_pair 0 _divovivazezo_component)
    list(GET _divovivazezo_pair 1 _divovivazezo_package)
    install(FILES ${_divovivazezo_package_dir}/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_divovivazezo_package} COMPONENT ${_divovivazezo_component})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian-changelog.gz RENAME changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_divovivazezo_package} COMPONENT ${_divovivazezo_component})
  endforeach()
endif()

# The service finds the library by the rule the tool follows (tools/CMakeLists.txt;
# none in the Debian build, whose library lies in a system directory).
if(TARGET shortcode-service)
  include(${PROJECT_SOURCE_DIR}/cmake/InstallRunPath.cmake)
  divovivazezo_set_install_rpath(shortcode-service)
endif()

# In a function, so that the settings stay out of the project's scope.
function(divovivazezo_configure_cpack)
  set(CPACK_PACKAGE_NAME DIvOvivaZezo)
  set(CPACK_PACKAGE_VENDOR "DIvOvivaZezo developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "${DIVOVIVAZEZO_PACKAGE_MAINTAINER}")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_VERBATIM_VARIABLES ON)
  # Each package names its own summary (without this, the project's description
  # would head every package's).
  set(CMAKE_PROJECT_DESCRIPTION "")

  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME DIvOvivaZezo-${PROJECT_VERSION}-win64)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_COMPONENTS_ALL runtime development)
  else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
    # The tool and the service (where they are built) make one package, shortcode.
    set(CPACK_COMPONENTS_ALL runtime development)
    if(TARGET shortcode)
      list(APPEND CPACK_COMPONENTS_ALL tool)
    endif()
    if(TARGET shortcode-service)
      list(APPEND CPACK_COMPONENTS_ALL service)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DIVOVIVAZEZO_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # Dependencies: dpkg-shlibdeps for the system's libraries, the component
    # dependencies for the library itself (an exact version).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    # Where dpkg-shlibdeps finds the library that the tool links (in the build tree).
    get_target_property(_library_dir DIvOvivaZezo LIBRARY_OUTPUT_DIRECTORY)
    if(NOT _library_dir)
      set(_library_dir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_library_dir})

    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libdivovivazezo1)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${_divovivazezo_package_dir}/debian/triggers)
    set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
        "QR-code texts for offline licence activation and return
DIvOvivaZezo turns the request of a licensing back end (Bitanswer or FNO) into
the text of a QR code: an HTTPS address of the maker's short-code web service
that carries the request sealed in an envelope. It also opens such an envelope
again.
.
This package holds the shared library.")

    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdivovivazezo-dev)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
        "QR-code texts for offline licence activation - development files
DIvOvivaZezo turns the request of a licensing back end (Bitanswer or FNO) into
the text of a QR code for an offline licence activation or return.
.
This package holds the headers (the C++ interface, the C interface and a C++
header over the C interface), the link to the shared library, a CMake package
(find_package(DIvOvivaZezo)) and a pkg-config file (DIvOvivaZezo).")

    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME shortcode)
    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
    # (CPack does not carry the components' dependencies over to their group.)
    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "libdivovivazezo1 (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
        "builds and opens QR-code requests for offline licence activation
shortcode builds the request address of a Bitanswer or FNO licence activation
or return from the command line, shows it as a QR code in the terminal or
writes it as a PNG or SVG image, and opens a request address again.")
    if(TARGET shortcode-service)
      string(APPEND CPACK_DEBIAN_PROGRAMS_DESCRIPTION "
.
shortcode-service is the short-code web service that receives such request
addresses from a phone and forwards them to the licensing back end.")
    endif()
  endif()

  include(CPack)
  cpack_add_component(runtime DISPLAY_NAME "Shared library")
  cpack_add_component(development DISPLAY_NAME "Headers and link files" DEPENDS runtime)
  cpack_add_component_group(programs DISPLAY_NAME "shortcode tool and service")
  cpack_add_component(tool DISPLAY_NAME "shortcode tool" GROUP programs DEPENDS runtime)
  cpack_add_component(service DISPLAY_NAME "shortcode-service" GROUP programs DEPENDS runtime)
endfunction()
divovivazezo_configure_cpack()

# The tests of the packages themselves, run from build/packages alone (the stage
# scripts/stages/packages.sh makes the packages, then runs them).
option(DIVOVIVAZEZO_PACKAGE_TESTS "Add the tests of the release packages in DIVOVIVAZEZO_PACKAGE_DIR" OFF)
if(DIVOVIVAZEZO_PACKAGE_TESTS)
  set(DIVOVIVAZEZO_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/packages CACHE PATH
      "Where the package tests find the release packages")
  enable_testing()
  add_subdirectory(tests/packages)
endif()
