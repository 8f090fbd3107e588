# The short-code service's base address, compiled into the library. It must be an
# HTTPS origin: "https://", a host and an optional ":port", nothing after it.
set(DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL "https://shortcode.example.com")
set(DIVOVIVAZEZO_SERVICE_URL "${DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL}" CACHE STRING
    "HTTPS origin of the short-code web service (a release build must set it)")
# Presets pass the address on from the environment, which may have none.
if(DIVOVIVAZEZO_SERVICE_URL STREQUAL "")
  set(DIVOVIVAZEZO_SERVICE_URL "${DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL}" CACHE STRING
      "HTTPS origin of the short-code web service (a release build must set it)" FORCE)
endif()
# The trees whose packages are shipped (the presets debian-packages and
# windows-sdk) must not carry the placeholder: every address of such a library
# would lead nowhere. A test build of the packages says so in the environment.
option(DIVOVIVAZEZO_RELEASE_BUILD
       "The packages of this tree are shipped: refuse the placeholder service address" OFF)

set(_divovivazezo_host_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
if(NOT DIVOVIVAZEZO_SERVICE_URL MATCHES
   "^https://${_divovivazezo_host_label}(\\.${_divovivazezo_host_label})*(:[0-9]+)?$")
  message(FATAL_ERROR
    "DIVOVIVAZEZO_SERVICE_URL is \"${DIVOVIVAZEZO_SERVICE_URL}\", which is not an HTTPS origin: "
    "it must be \"https://\" followed by a host and an optional \":port\", with no path, query, "
    "fragment, user info or trailing \"/\" (for example https://shortcode.example.com).")
endif()
if(DIVOVIVAZEZO_SERVICE_URL MATCHES ":([0-9]+)$")
  if(CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 65535)
    message(FATAL_ERROR "DIVOVIVAZEZO_SERVICE_URL has the port ${CMAKE_MATCH_1}, outside 1 to 65535.")
  endif()
endif()
if(DIVOVIVAZEZO_RELEASE_BUILD AND DIVOVIVAZEZO_SERVICE_URL STREQUAL DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL
   AND NOT "$ENV{DIVOVIVAZEZO_TEST_BUILD}" STREQUAL "1")
  message(FATAL_ERROR
    "DIVOVIVAZEZO_SERVICE_URL is the placeholder ${DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL}, and this tree makes "
    "release packages: set the maker's service address in the environment, for example "
    "DIVOVIVAZEZO_SERVICE_URL=https://activate.example.net, or DIVOVIVAZEZO_TEST_BUILD=1 for packages that "
    "are only tested.")
endif()
message(STATUS "DIvOvivaZezo service base address: ${DIVOVIVAZEZO_SERVICE_URL}")
