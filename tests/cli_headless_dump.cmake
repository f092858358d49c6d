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
# A number that does not fit its field is malformed content too: exit code 2 and one
# line naming the file and the place.
get_filename_component(scenes ${SCENE} DIRECTORY)
execute_process(
  COMMAND ${RICOSHOT} --headless --scene ${scenes}/cli_out_of_range.json --frames 1 --data-dir ${DATA}
  RESULT_VARIABLE rc3 ERROR_VARIABLE err3 OUTPUT_VARIABLE out3)
if(NOT rc3 EQUAL 2)
  message(FATAL_ERROR "out-of-range field gave exit code ${rc3}, expected 2\n${err3}")
endif()
string(FIND "${err3}${out3}" "cli_out_of_range.json: at /objects/0/components/0/cullingMask: -1 does not fit" at3)
if(at3 EQUAL -1)
  message(FATAL_ERROR "no error line naming the file and place:\n${err3}${out3}")
endif()
