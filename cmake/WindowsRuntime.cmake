# Where the compiler keeps its runtime DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll), in DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS. DIvOvivaZezo.dll has
# them linked in and the SDK ships none of them; the test programs, built by the
# same compiler, load them under Wine from there.
set(DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS)
foreach(_divovivazezo_runtime_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_divovivazezo_runtime_dll}
                  OUTPUT_VARIABLE _divovivazezo_runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_divovivazezo_runtime_path}" OR NOT EXISTS "${_divovivazezo_runtime_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${_divovivazezo_runtime_dll} is.")
  endif()
  list(APPEND DIVOVIVAZEZO_WINDOWS_RUNTIME_DLLS ${_divovivazezo_runtime_path})
endforeach()
