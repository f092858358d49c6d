# Runs the executable the way the README shows and checks the dump it writes.
file(REMOVE ${OUT})
execute_process(
  COMMAND ${RICOSHOT} --headless --scene ${SCENE} --frames 120 --dump ${OUT} --data-dir ${DATA}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ricoshot exited with ${rc}")
endif()
file(READ ${OUT} dump)
string(JSON frame GET "${dump}" frame)
if(NOT frame EQUAL 120)
  message(FATAL_ERROR "dump frame is ${frame}, expected 120")
endif()
string(JSON count LENGTH "${dump}" objects)
if(count LESS 1)
  message(FATAL_ERROR "dump lists no objects")
endif()
# A broken scene must give exit code 2, not a crash.
execute_process(
  COMMAND ${RICOSHOT} --headless --scene ${SCENE}.missing.json --frames 1 --data-dir ${DATA}
  RESULT_VARIABLE rc2 ERROR_VARIABLE err2)
if(NOT rc2 EQUAL 2)
  message(FATAL_ERROR "missing scene gave exit code ${rc2}, expected 2")
endif()
