# The compiler's runtime DLLs that DIvOvivaZezo.dll needs (the mingw-w64 build
# links them shared), installed beside it, so that an installed bin/ runs alone.
# They are installed without their debugging information (libstdc++-6.dll
# shrinks from some 23 MB to 2 MB). DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS keeps where the
# compiler has them, for the tests run under Wine.
set(DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS)
foreach(_divovivazezo_runtime_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_divovivazezo_runtime_dll}
                  OUTPUT_VARIABLE _divovivazezo_runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_divovivazezo_runtime_path}" OR NOT EXISTS "${_divovivazezo_runtime_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${_divovivazezo_runtime_dll} is.")
  endif()
  list(APPEND DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS ${_divovivazezo_runtime_path})
  set(_divovivazezo_stripped ${CMAKE_CURRENT_BINARY_DIR}/windows-runtime/${_divovivazezo_runtime_dll})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows-runtime)
  execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${_divovivazezo_stripped} ${_divovivazezo_runtime_path}
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${_divovivazezo_stripped} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endforeach()
