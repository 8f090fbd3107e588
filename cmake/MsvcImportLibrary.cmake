# DIvOvivaZezo.lib: an import library of DIvOvivaZezo.dll in the format that MSVC's
# link.exe and lld-link read, beside mingw-w64's DIvOvivaZezo.dll.a. llvm-dlltool
# (Debian: llvm) makes it from a .def file, so no Microsoft tool is needed.
# Sets DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY to its path, or leaves it empty without
# llvm-dlltool.
find_program(DIVOVIVAZEZO_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14
             NO_CMAKE_FIND_ROOT_PATH)
if(NOT DIVOVIVAZEZO_LLVM_DLLTOOL)
  message(WARNING "llvm-dlltool not found (Debian: llvm): no MSVC import library DIvOvivaZezo.lib")
  set(DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY "")
  return()
endif()

# The DLL's exports (installed beside the import libraries), and those of them
# that an MSVC client can call, the C names, of which DIvOvivaZezo.lib is made.
set(DIVOVIVAZEZO_EXPORTS_DEF ${PROJECT_SOURCE_DIR}/src/exports/DIvOvivaZezo.def)
set(DIVOVIVAZEZO_MSVC_EXPORTS_DEF ${PROJECT_SOURCE_DIR}/src/exports/DIvOvivaZezo-msvc.def)
set(DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/DIvOvivaZezo.lib)
add_custom_command(OUTPUT ${DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY}
  COMMAND ${DIVOVIVAZEZO_LLVM_DLLTOOL} -m i386:x86-64 -d ${DIVOVIVAZEZO_MSVC_EXPORTS_DEF}
          -l ${DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY}
  DEPENDS ${DIVOVIVAZEZO_MSVC_EXPORTS_DEF}
  COMMENT "Making the MSVC import library DIvOvivaZezo.lib"
  VERBATIM)
add_custom_target(DIvOvivaZezo_msvc_import_library ALL DEPENDS ${DIVOVIVAZEZO_MSVC_IMPORT_LIBRARY})
