# Runs the service address check on accepted and refused values, then configures
# the project once with a refused value: configuring must stop with the message.
cmake_minimum_required(VERSION 3.25)
set(accepted "https://shortcode.example.com" "https://a.b:8443" "https://localhost" "https://x-1.example.org:1")
set(refused "http://shortcode.example.com" "https://shortcode.example.com/" "https://shortcode.example.com/path"
            "https://user@shortcode.example.com" "https://shortcode.example.com?q=1" "https://shortcode.example.com#f"
            "https://" "https://:443" "https://host:0" "https://host:65536" "https://-host" "https://ho st"
            "shortcode.example.com" "HTTPS://shortcode.example.com")

function(check value expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIVOVIVAZEZO_SERVICE_URL=${value} -P ${SOURCE_DIR}/cmake/ServiceUrl.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "refused \"${value}\":\n${err}")
  elseif(expect_ok AND NOT "${out}${err}" MATCHES "service base address: ${value}")
    message(FATAL_ERROR "accepted \"${value}\" without saying so:\n${out}${err}")
  elseif(NOT expect_ok AND result EQUAL 0)
    message(FATAL_ERROR "accepted \"${value}\"")
  elseif(NOT expect_ok AND NOT err MATCHES "DIVOVIVAZEZO_SERVICE_URL")
    message(FATAL_ERROR "refused \"${value}\" without naming the setting:\n${err}")
  endif()
endfunction()

foreach(value IN LISTS accepted)
  check("${value}" TRUE)
endforeach()
foreach(value IN LISTS refused)
  check("${value}" FALSE)
endforeach()

# A tree that makes release packages refuses the placeholder, also when the
# environment gives no address, unless the environment says it is a test build.
# Each case: release build|DIVOVIVAZEZO_TEST_BUILD|address|outcome.
set(release_cases
  "ON||https://shortcode.example.com|refused"
  "ON|||refused"
  "ON|0|https://shortcode.example.com|refused"
  "ON|1|https://shortcode.example.com|accepted"
  "ON||https://activate.example.net|accepted"
  "OFF||https://shortcode.example.com|accepted"
  "OFF|||accepted")
foreach(release_case IN LISTS release_cases)
  string(REPLACE "|" ";" release_case "${release_case}")
  list(GET release_case 0 release)
  list(GET release_case 1 test_build)
  list(GET release_case 2 value)
  list(GET release_case 3 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DIVOVIVAZEZO_TEST_BUILD=${test_build}
                          ${CMAKE_COMMAND} -DDIVOVIVAZEZO_RELEASE_BUILD=${release} -DDIVOVIVAZEZO_SERVICE_URL=${value}
                          -P ${SOURCE_DIR}/cmake/ServiceUrl.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(outcome refused)
  if(result EQUAL 0)
    set(outcome accepted)
  endif()
  if(NOT outcome STREQUAL expected)
    message(FATAL_ERROR "release build ${release}, DIVOVIVAZEZO_TEST_BUILD \"${test_build}\": \"${value}\" "
                        "${outcome}, expected ${expected}:\n${out}${err}")
  elseif(outcome STREQUAL refused AND NOT err MATCHES "placeholder")
    message(FATAL_ERROR "refused the placeholder without saying so:\n${err}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DBUILD_TESTING=OFF
                        -DDIVOVIVAZEZO_SERVICE_URL=https://example.com/path
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
file(REMOVE_RECURSE ${WORK_DIR})
if(result EQUAL 0 OR NOT err MATCHES "not[ \n]+an[ \n]+HTTPS[ \n]+origin")
  message(FATAL_ERROR "configuring with a path in the service address did not fail as it should:\n${err}")
endif()
