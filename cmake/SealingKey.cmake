# The public key that every builder seals requests for (DIVOVIVAZEZO_SEALING_KEY),
# compiled into the library; empty, the default, for the seed envelope. It
# must be a public key text: 43 base64url characters, the 32 key bytes without
# padding, so the last character's two unused bits are zero.
set(DIVOVIVAZEZO_SEALING_KEY "" CACHE STRING
    "Public key text (shortcode keygen prints one) that every builder seals requests for; empty: not sealed")
if(NOT DIVOVIVAZEZO_SEALING_KEY STREQUAL "")
  string(LENGTH "${DIVOVIVAZEZO_SEALING_KEY}" _divovivazezo_key_length)
  if(NOT _divovivazezo_key_length EQUAL 43 OR NOT DIVOVIVAZEZO_SEALING_KEY MATCHES "^[A-Za-z0-9_-]*[AEIMQUYcgkosw048]$")
    message(FATAL_ERROR
      "DIVOVIVAZEZO_SEALING_KEY is \"${DIVOVIVAZEZO_SEALING_KEY}\", which is not a public key text: it must be "
      "the 43 base64url characters (A-Z, a-z, 0-9, - and _, no \"=\") that \"shortcode keygen\" prints, or empty "
      "for requests that are not sealed.")
  endif()
  message(STATUS "DIvOvivaZezo builders seal requests for the public key ${DIVOVIVAZEZO_SEALING_KEY}")
endif()
