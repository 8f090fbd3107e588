# Release packages (scripts/package.sh). The Debian packages are built by
# debian/rules; CPack makes the Windows SDK zip DIvOvivaZezo-VERSION-win64.zip from
# the mingw-w64 build: the runtime and development components with README.txt and
# the licence notices of what the zip holds.
set(_divovivazezo_package_dir ${PROJECT_SOURCE_DIR}/packaging)

# The service finds the library by the rule the tool follows (tools/CMakeLists.txt;
# none in the Debian build, whose library lies in a system directory).
if(TARGET shortcode-service)
  include(${PROJECT_SOURCE_DIR}/cmake/InstallRunPath.cmake)
  divovivazezo_set_install_rpath(shortcode-service)
endif()

if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/WindowsSdk.cmake)
endif()

# The tests of the packages themselves, run from build/packages alone (the stage
# scripts/stages/packages.sh makes the packages, then runs them).
option(DIVOVIVAZEZO_PACKAGE_TESTS "Add the tests of the release packages in DIVOVIVAZEZO_PACKAGE_DIR" OFF)
if(DIVOVIVAZEZO_PACKAGE_TESTS)
  set(DIVOVIVAZEZO_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/packages CACHE PATH
      "Where the package tests find the release packages")
  enable_testing()
  add_subdirectory(tests/packages)
endif()
