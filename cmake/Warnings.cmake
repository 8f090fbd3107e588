# Warnings are errors everywhere the project's own code is compiled.
add_library(divovivazezo_warnings INTERFACE)
if(MSVC)
  target_compile_options(divovivazezo_warnings INTERFACE /W4 /WX /permissive-)
else()
  target_compile_options(divovivazezo_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)
endif()
