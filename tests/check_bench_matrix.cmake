# Writes a small file of the benchmark's matrix workload and judges its data.
execute_process(COMMAND ${GEN} matrix 2 ${FILE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tessary_gen failed: ${status}")
endif()
execute_process(COMMAND ${CHECK} ${FILE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generated matrix data is not physical")
endif()
