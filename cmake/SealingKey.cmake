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
  # The points of small order (with and without the ignored top bit, and those
  # above p): X25519 gives the all-zero value for each, which no seal uses (RFC
  # 9180 section 7.1.4), so every builder would refuse every request. keygen
  # never prints one; a placeholder such as 43 A's is one.
  set(_divovivazezo_small_order
      AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA
      AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA
      4Ot6fDtBuK4WVuP68Z_EatoJjeucMrH9hmIFFl9JuAA 4Ot6fDtBuK4WVuP68Z_EatoJjeucMrH9hmIFFl9JuIA
      X5yVvKNQjCSx0LFVnIPvWwREXMRYHI6G2CJO3dCfEVc X5yVvKNQjCSx0LFVnIPvWwREXMRYHI6G2CJO3dCfEdc
      7P_______________________________________38 7P________________________________________8
      7f_______________________________________38 7f________________________________________8
      7v_______________________________________38 7v________________________________________8)
  list(FIND _divovivazezo_small_order "${DIVOVIVAZEZO_SEALING_KEY}" _divovivazezo_small_order_at)
  if(NOT _divovivazezo_small_order_at EQUAL -1)
    message(FATAL_ERROR
      "DIVOVIVAZEZO_SEALING_KEY is \"${DIVOVIVAZEZO_SEALING_KEY}\", a point of small order, for which no "
      "request can be sealed: use the public key text that \"shortcode keygen\" prints.")
  endif()
  message(STATUS "DIvOvivaZezo builders seal requests for the public key ${DIVOVIVAZEZO_SEALING_KEY}")
endif()
