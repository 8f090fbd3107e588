# Test set-up for the Windows build made on Linux: GoogleTest built for the target,
# and every test program run under Wine (see wine.sh.in).

# GoogleTest from the source that Debian's googletest package ships.
set(DIVOVIVAZEZO_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's source tree, built here for the target")
if(NOT EXISTS ${DIVOVIVAZEZO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${DIVOVIVAZEZO_GOOGLETEST_SOURCE}: "
                      "install the googletest package (scripts/install-deps.sh test).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is built for the tests only")
add_subdirectory(${DIVOVIVAZEZO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Wine's 64-bit loader and server: Debian's wine64 package keeps them in
# /usr/lib/wine, the wine package adds launchers on the PATH.
find_program(DIVOVIVAZEZO_WINE64 NAMES wine64 HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(_divovivazezo_wine_dir ${DIVOVIVAZEZO_WINE64} DIRECTORY)
find_program(DIVOVIVAZEZO_WINESERVER NAMES wineserver wineserver64 HINTS ${_divovivazezo_wine_dir}
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The compiler's runtime DLLs stay where the compiler keeps them; Wine finds them,
# and DIvOvivaZezo.dll, through WINEPATH.
set(_divovivazezo_runtime_dirs)
foreach(runtime_path ${DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS})
  get_filename_component(runtime_dir ${runtime_path} REALPATH)
  get_filename_component(runtime_dir ${runtime_dir} DIRECTORY)
  list(APPEND _divovivazezo_runtime_dirs ${runtime_dir})
endforeach()
list(REMOVE_DUPLICATES _divovivazezo_runtime_dirs)
list(JOIN _divovivazezo_runtime_dirs ";" DIVOVIVAZEZO_RUNTIME_DIRS)

# wine.sh runs a program of this build under Wine, in the build's own prefix.
set(DIVOVIVAZEZO_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
file(READ ${CMAKE_CURRENT_LIST_DIR}/wine.sh.in _divovivazezo_wine_script)
string(CONFIGURE "${_divovivazezo_wine_script}" _divovivazezo_wine_script @ONLY)
set(DIVOVIVAZEZO_WINE_SCRIPT ${PROJECT_BINARY_DIR}/wine.sh)
file(GENERATE OUTPUT ${DIVOVIVAZEZO_WINE_SCRIPT} CONTENT "${_divovivazezo_wine_script}")
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${DIVOVIVAZEZO_WINE_SCRIPT} run)

# Test programs see the source tree through Wine's drive Z:, which a new prefix
# maps to the root of the file system.
set(DIVOVIVAZEZO_TEST_DATA_DIR Z:${CMAKE_CURRENT_SOURCE_DIR}/data)

# Each CTest run makes the prefix afresh before its first test and removes it
# after its last, so that no test depends on the machine's home folder or on an
# earlier run. (CTest reads CTestCustom.cmake at the top of the build tree.)
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
  "set(CTEST_CUSTOM_PRE_TEST \"sh ${DIVOVIVAZEZO_WINE_SCRIPT} create-prefix\")\n"
  "set(CTEST_CUSTOM_POST_TEST \"sh ${DIVOVIVAZEZO_WINE_SCRIPT} remove-prefix\")\n")
