# The version at the top of debian/changelog, which the Debian packages carry, is
# the project's. Set with -D: CHANGELOG, PROJECT_VERSION.
file(READ ${CHANGELOG} changelog LIMIT 200)
string(REGEX MATCH "^[^\n]*" first_line "${changelog}")
if(NOT first_line MATCHES "^divovivazezo \\(([^)]+)\\) [a-z-]+; urgency=[a-z]+$")
  message(FATAL_ERROR "the first line of ${CHANGELOG} is not a changelog entry's: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${CHANGELOG} tops at version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}")
endif()
message(STATUS "debian/changelog tops at the project's version ${PROJECT_VERSION}")
