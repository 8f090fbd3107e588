# 64-bit Windows with Debian's mingw-w64 cross compiler, posix thread model
# (packages g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DIVOVIVAZEZO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DIVOVIVAZEZO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DIVOVIVAZEZO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DIVOVIVAZEZO_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DIVOVIVAZEZO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
