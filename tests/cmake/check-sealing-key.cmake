# The sealing key setting: accepted and refused values with the message, then a
# library and tool built with a key: every builder seals for it (the exported
# class behind `shortcode bitanswer`, the C builder behind `shortcode fno`), and
# the tool of this tree opens what they make with the private key.
# Set with -D: SOURCE_DIR, WORK_DIR, GENERATOR, CXX_COMPILER, SHORTCODE (this
# tree's tool).
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}${err}")
  endif()
  string(STRIP "${out}" out)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# 43 base64url characters, the last one's two unused bits zero.
# Refused too: the points of small order, for which nothing can be sealed (43 A's
# is the zero point, "X5yV..." one of order 8).
set(accepted "" "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5dVs" "__________________________________________0"
             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABA")
set(refused "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" "X5yVvKNQjCSx0LFVnIPvWwREXMRYHI6G2CJO3dCfEVc"
            "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5dVt" "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5dV"
            "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5dVs=" "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5dVsA"
            "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5d+s" "rWarArcjT0lyh6Jlp5Kz2uLDVQ68dqFufQre1Sw5d s")
foreach(value IN LISTS accepted refused)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DDIVOVIVAZEZO_SEALING_KEY=${value}" -P ${SOURCE_DIR}/cmake/SealingKey.cmake
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
  if(value IN_LIST accepted AND NOT result EQUAL 0)
    message(FATAL_ERROR "refused \"${value}\":\n${err}")
  elseif(value IN_LIST refused AND (result EQUAL 0 OR NOT err MATCHES "DIVOVIVAZEZO_SEALING_KEY"))
    message(FATAL_ERROR "did not refuse \"${value}\" naming the setting (${result}):\n${err}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run("shortcode keygen" ${SHORTCODE} keygen ${WORK_DIR}/service.key)
set(public_key "${out}")
run("configuring with the key"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DBUILD_TESTING=OFF -DDIVOVIVAZEZO_BUILD_TOOL=ON
    -DDIVOVIVAZEZO_BUILD_SERVICE=OFF -DDIVOVIVAZEZO_BUILD_BENCHMARKS=OFF -DDIVOVIVAZEZO_SEALING_KEY=${public_key})
run("building the tool with the key" ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target shortcode)
set(sealing_tool ${WORK_DIR}/build/tools/shortcode)

run("bitanswer" ${sealing_tool} bitanswer --no-qr "sealed by the class")
set(bitanswer "${out}")
run("fno" ${sealing_tool} fno --no-qr --request-code RC --license-code LC --machine-id M --product-name P)
set(fno "${out}")
foreach(address IN ITEMS "${bitanswer}" "${fno}")
  if(NOT address MATCHES "/Activation/(linux|Fno)Active\\?request=2[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "a builder of the library built with the key made \"${address}\", not a sealed address")
  endif()
  run("opening ${address}" ${SHORTCODE} open --key ${WORK_DIR}/service.key "${address}")
endforeach()
if(NOT out MATCHES "\"requestCode\": \"RC\"")
  message(FATAL_ERROR "the sealed FNO address opened to: ${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
