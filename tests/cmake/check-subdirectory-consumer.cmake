# Configures and builds tests/cmake/consumer, a project that adds this one with
# add_subdirectory, with the compiler and flags of this build tree, then runs its
# client: it must build a request and open it again through the library.
# Set with -D: SOURCE_DIR, WORK_DIR, GENERATOR, CXX_COMPILER, CXX_FLAGS,
# LINKER_FLAGS, BUILD_TYPE.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run("configuring the consumer project"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/cmake/consumer -B ${WORK_DIR} -G ${GENERATOR}
    -DDIVOVIVAZEZO_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}
    -DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS})
run("building the consumer project" ${CMAKE_COMMAND} --build ${WORK_DIR})
run("running its client" ${WORK_DIR}/activation_client "subdirectory consumer")
if(NOT out MATCHES "QR code text: https://[^\n]*\npayload: requestInfo:subdirectory consumer,identifyCode:[0-9]+\n")
  message(FATAL_ERROR "the consumer's client printed:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
