# The short-code service's base address, compiled into the library. It must be an
# HTTPS origin: "https://", a host and an optional ":port", nothing after it.
set(DIVOVIVAZEZO_SERVICE_URL "https://shortcode.example.com" CACHE STRING
    "HTTPS origin of the short-code web service (a release build must set it)")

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
message(STATUS "DIvOvivaZezo service base address: ${DIVOVIVAZEZO_SERVICE_URL}")
