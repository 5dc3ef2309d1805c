# Runs the fuzz target for a fixed number of mutations from a fixed seed, so
# that every run tries the same inputs. New inputs go to a scratch folder made
# empty first: the seed corpus is only read, and the next run starts alike.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -use_cmp=0 -timeout=5 -rss_limit_mb=1024 -malloc_limit_mb=256
    -print_final_stats=1 -artifact_prefix=${SCRATCH}/ ${SCRATCH} ${SEEDS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${status}); the input is in ${SCRATCH}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
