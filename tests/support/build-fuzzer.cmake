# Configures and builds a fuzz project with clang, and seeds its corpus with
# the files matching SEED_GLOB and, if given and present, EXTRA_SEED.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_CXX_COMPILER=${CLANGXX} -DREPO=${REPO}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "fuzz project did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "fuzz project did not build")
endif()
file(MAKE_DIRECTORY ${BUILD}/corpus)
file(GLOB seeds ${SEED_GLOB})
if(EXTRA_SEED AND EXISTS ${EXTRA_SEED})
  list(APPEND seeds ${EXTRA_SEED})
endif()
file(COPY ${seeds} DESTINATION ${BUILD}/corpus)
